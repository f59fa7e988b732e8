// What the known-answer table cannot hold: randomkey (random by nature), the padding table, and
// whole exchanges run the way a login script runs them.
#include "modules/crypt/CryptModule.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace {

struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

class CryptModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(L_);
        luaL_openlibs(L_.get());
        luaL_requiref(L_.get(), "crypt", luaopen_crypt, 1);
        lua_pop(L_.get(), 1);
    }

    // Runs a chunk that asserts on its own; returns the error text, empty when it passed.
    std::string Run(const char* chunk) {
        lua_State* L = L_.get();
        if (luaL_dostring(L, chunk) == LUA_OK) return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }

private:
    std::unique_ptr<lua_State, LuaCloser> L_{luaL_newstate()};
};

TEST_F(CryptModule, RandomKeyIsEightFreshBytesWithTheFirstByteRule) {
    EXPECT_EQ(Run(R"(
        local seen, distinct = {}, 0
        for _ = 1, 64 do
            local k = crypt.randomkey()
            assert(#k == 8, "length " .. #k)
            local x = 0
            for i = 1, 8 do x = x ~ k:byte(i) end
            -- the rule only promises this much: a zero XOR comes with an odd first byte
            if x == 0 then assert(k:byte(1) & 1 == 1, "zero XOR with an even first byte") end
            if not seen[k] then seen[k] = true; distinct = distinct + 1 end
        end
        assert(distinct == 64, "repeated keys: " .. distinct .. " distinct of 64")
    )"),
              "");
}

TEST_F(CryptModule, PaddingTableHasExactlyTheTwoModes) {
    EXPECT_EQ(Run(R"(
        local n = 0
        for _ in pairs(crypt.padding) do n = n + 1 end
        assert(n == 2, "entries: " .. n)
        assert(math.type(crypt.padding.iso7816_4) == "integer" and crypt.padding.iso7816_4 == 0)
        assert(math.type(crypt.padding.pkcs7) == "integer" and crypt.padding.pkcs7 == 1)
    )"),
              "");
}

TEST_F(CryptModule, HandshakeAgreesOnSecretAndChallenge) {
    // The login flow: both sides exchange 5^k, derive the same secret, and the secret keys the
    // hmac of a challenge and the DES of a token.
    EXPECT_EQ(Run(R"(
        for _ = 1, 32 do
            local clientKey, serverKey = crypt.randomkey(), crypt.randomkey()
            local clientSecret = crypt.dhsecret(crypt.dhexchange(serverKey), clientKey)
            local serverSecret = crypt.dhsecret(crypt.dhexchange(clientKey), serverKey)
            assert(clientSecret == serverSecret, "secrets differ")
            local challenge = crypt.randomkey()
            assert(crypt.hmac64(challenge, clientSecret) == crypt.hmac64(challenge, serverSecret))
            for _, mode in pairs(crypt.padding) do
                local token = crypt.base64encode("user@server:" .. crypt.hexencode(challenge))
                local sealed = crypt.desencode(clientSecret, token, mode)
                assert(crypt.desdecode(serverSecret, sealed, mode) == token, "DES round trip")
                assert(crypt.base64decode(token):sub(1, 12) == "user@server:")
            end
        end
    )"),
              "");
}

TEST_F(CryptModule, ErrorsRaiseAsLuaErrorsAndLeaveTheStateUsable) {
    // Raising unwinds through C++ frames that hold strings; the state must carry on afterwards.
    EXPECT_EQ(Run(R"(
        for _ = 1, 100 do
            assert(not pcall(crypt.desdecode, "12345678", string.rep("x", 16)))
            assert(not pcall(crypt.base64decode, "Zm9v\n"))
            assert(not pcall(crypt.hexdecode, "zz"))
        end
        assert(crypt.hexdecode("00ff") == "\0\255")
    )"),
              "");
}

}  // namespace
