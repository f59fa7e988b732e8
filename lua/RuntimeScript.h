#pragma once
// The Lua source of the runtime facilities, run once per environment by RegisterRuntimeClasses
// with (native, helpers, type methods).
const char* RuntimeScriptSource();
