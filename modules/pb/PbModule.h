#pragma once
// The "pb" module family: descriptor-driven protobuf encoding between Lua tables and wire bytes,
// with its companions "pb.buffer", "pb.slice", "pb.io" and "pb.conv". Game scripts written for the
// lua-protobuf API run unchanged. Type state belongs to the Lua state that opened the module.

struct lua_State;

int luaopen_pb(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_pb_conv(lua_State* L);
