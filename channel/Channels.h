/*
 * Ties each class to its ChannelType member through the protected CatalogueChannel constructor.
 * The constructors take no arguments because the factory in ChannelManager.cpp creates every class
 * that way, and the class names have to match the Class column of the catalogue.
 */
#pragma once
// The catalogue's channel classes: each is its row and nothing else (ChannelCatalogue.h holds the
// values). AndroidCorvaneChannel, which asks its SDK for its name, has its own header.
#include "channel/AndroidCorvaneChannel.h"
#include "channel/CatalogueChannel.h"

namespace GameChannel {

// clang-format off
class TestChannel final : public CatalogueChannel { public: TestChannel() : CatalogueChannel(ChannelType::Test) {} };
// This member is spelled "IOS_" where the other iOS members start with "iOS_". The comparison is
// case-sensitive, so the text "iOS_Corvane" names no channel.
class IOSCorvaneChannel final : public CatalogueChannel { public: IOSCorvaneChannel() : CatalogueChannel(ChannelType::IOS_Corvane) {} };
class AndroidQuenbyChannel final : public CatalogueChannel { public: AndroidQuenbyChannel() : CatalogueChannel(ChannelType::Android_Quenby) {} };
class IOSKeswinChannel final : public CatalogueChannel { public: IOSKeswinChannel() : CatalogueChannel(ChannelType::iOS_KESWIN) {} };
class IOSTamselChannel final : public CatalogueChannel { public: IOSTamselChannel() : CatalogueChannel(ChannelType::iOS_TAMSEL) {} };
class IOSOmbrathChannel final : public CatalogueChannel { public: IOSOmbrathChannel() : CatalogueChannel(ChannelType::iOS_OMBRATH) {} };
class AndroidDranikChannel final : public CatalogueChannel { public: AndroidDranikChannel() : CatalogueChannel(ChannelType::Android_Dranik) {} };
// Shares appChannel 9 with Android_Dranik, so that id does not identify a single class.
class IOSDranikChannel final : public CatalogueChannel { public: IOSDranikChannel() : CatalogueChannel(ChannelType::iOS_Dranik) {} };
class AndroidVelmoraChannel final : public CatalogueChannel { public: AndroidVelmoraChannel() : CatalogueChannel(ChannelType::Android_Velmora) {} };
// The row has CH_ALL but no manager flags: login and pay are the channel's own operations, while
// SDKReport does nothing.
class IOSVelmoraChannel final : public CatalogueChannel { public: IOSVelmoraChannel() : CatalogueChannel(ChannelType::iOS_Velmora) {} };
class IOSVelmoraCnChannel final : public CatalogueChannel { public: IOSVelmoraCnChannel() : CatalogueChannel(ChannelType::iOS_Velmora_Cn) {} };
class IOSMorvikChannel final : public CatalogueChannel { public: IOSMorvikChannel() : CatalogueChannel(ChannelType::iOS_Morvik) {} };
// Its value is 13 and its appChannel 12, whereas iOS_Velmora_Cn has 11 and 13; the two numbers
// must not be swapped.
class IOSPellowChannel final : public CatalogueChannel { public: IOSPellowChannel() : CatalogueChannel(ChannelType::iOS_Pellow) {} };
class AndroidTarskChannel final : public CatalogueChannel { public: AndroidTarskChannel() : CatalogueChannel(ChannelType::Android_Tarsk) {} };
// clang-format on

}  // namespace GameChannel
