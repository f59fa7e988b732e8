#pragma once
// The device language as the engine reports it (Application::systemLanguage). The value names
// are the keys of the game's language tables ("English", "ChineseSimplified", ...), so they
// must stay exactly as listed.
#include <optional>
#include <string_view>

namespace engine {

// One list gives the enum and the name table.
#define ENGINE_SYSTEM_LANGUAGES(X)                                                                                  \
    X(Afrikaans, 0)                                                                                                 \
    X(Arabic, 1) X(Basque, 2) X(Belarusian, 3) X(Bulgarian, 4) X(Catalan, 5) X(Chinese, 6) X(Czech, 7) X(Danish, 8) \
        X(Dutch, 9) X(English, 10) X(Estonian, 11) X(Faroese, 12) X(Finnish, 13) X(French, 14) X(German, 15)        \
            X(Greek, 16) X(Hebrew, 17) X(Hungarian, 18) X(Icelandic, 19) X(Indonesian, 20) X(Italian, 21)           \
                X(Japanese, 22) X(Korean, 23) X(Latvian, 24) X(Lithuanian, 25) X(Norwegian, 26) X(Polish, 27)       \
                    X(Portuguese, 28) X(Romanian, 29) X(Russian, 30) X(SerboCroatian, 31) X(Slovak, 32)             \
                        X(Slovenian, 33) X(Spanish, 34) X(Swedish, 35) X(Thai, 36) X(Turkish, 37) X(Ukrainian, 38)  \
                            X(Vietnamese, 39) X(ChineseSimplified, 40) X(ChineseTraditional, 41) X(Unknown, 42)

enum class SystemLanguage {
#define ENGINE_LANGUAGE_ENUM(name, value) name = value,
    ENGINE_SYSTEM_LANGUAGES(ENGINE_LANGUAGE_ENUM)
#undef ENGINE_LANGUAGE_ENUM
};

// The value's name ("English"); "Unknown" for a value outside the list.
std::string_view SystemLanguageName(SystemLanguage language);
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);

}  // namespace engine
