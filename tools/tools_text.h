#pragma once
// String ids of the settings window and the device search: the maker's table
// (0..360) and our own block (foundation/own_strings_settings.cpp).

#include "foundation/language.h"
#include "foundation/text_ids.h"

namespace tools_text {

// The maker's table: the captions every feature uses, then the texts only
// these two windows show.
inline constexpr unsigned kWarningCaption = text_id::kWarningCaption;
inline constexpr unsigned kErrorCaption = text_id::kErrorCaption;
enum : unsigned {
    kDeviceName = 5,
    kSettingsTitle = 8,
    kFindTitle = 10,
    kRussian = 99,
    kEnglish = 100,
    kYes = 101,
    kNo = 102,
    kRestartNotice = 103,
    kSaveFailed = 104,
    kSaveDone = 105,
    kResetQuestion = 106,
    kLinkGroup = 107,
    kPortLabel = 108,
    kAutoFind = 109,
    kSpeedLabel = 110,
    kDataBitsLabel = 111,
    kParityLabel = 112,
    kStopBitsLabel = 113,
    kProtocolLabel = 114,
    kIpLabel = 115,
    kTcpPortLabel = 116,
    kAddressLabel = 117,
    kTimeoutLabel = 118,
    kRetriesLabel = 119,
    kSystemGroup = 120,
    kTopMost = 121,
    kAutoConnect = 122,
    kLanguageLabel = 123,
    kInterfaceGroup = 124,
    kStyleDefault = 125,
    kStyleColours = 126,
    kBackgroundLabel = 127,
    kTextLabel = 128,
    kValueLabel = 129,
    kChangeBackground = 130,
    kChangeText = 131,
    kChangeValue = 132,
    kResetButton = 133,
    kSaveButton = 134,
    kCloseButton = 135,
    kUpdateLabel = 136,
    kUpdateVeryFast = 137, // .. 141 very slow
    kFindDescription = 142,
    kStartFind = 143,
    kStopFind = 144,
    kFoundLabel = 145,
    kConnectDevice = 146,
    kCancel = 147,
    kColumnPort = 148,
    kColumnName = 149,
    kColumnId = 150,
    kColumnSettings = 151,
    kFindIdle = 152,
    kFindQuestion = 153,
    kThreadFailed = 154,
    kSearchStarts = 155,
    kOpening = 156,
    kOpenedConfiguring = 157,
    kSetupFailed = 158,
    kConfiguredSearching = 159,
    kNamePrefix = 160,
    kSearchDone = 161,
};

// Our own texts.
constexpr unsigned kSettingsFirst = string_table::kSettingsFirst;
enum : unsigned {
    kRefusedNumber = kSettingsFirst + 0,    // %1 field, %2..%3 range
    kRefusedIpAddress = kSettingsFirst + 1, // %1 field
    kRefusedLongPort = kSettingsFirst + 2,  // %1 field, %2 characters
    kRefusedEmptyPort = kSettingsFirst + 3, // %1 field
    kStopAtFirst = kSettingsFirst + 4,
    kProgressFormat = kSettingsFirst + 5, // %1 port, %2 ports, %3 setting, %4 settings, %5 address
    kTimeLeft = kSettingsFirst + 6,       // %1 duration
    kTimeLeftUnknown = kSettingsFirst + 7,
    kDurationFormat = kSettingsFirst + 8, // %1 minutes, %2 seconds
    kProgressName = kSettingsFirst + 9,
    kStopping = kSettingsFirst + 10,
    kColourSample = kSettingsFirst + 11, // %1 colour name, %2 hex value
    kPortFieldHint = kSettingsFirst + 12,
    kSearchListName = kSettingsFirst + 13,
    kStatusName = kSettingsFirst + 14,
    kUnsavedQuestion = kSettingsFirst + 15,
    kDiscardButton = kSettingsFirst + 16,
    kSearchStoppedNothing = kSettingsFirst + 17,
    kSearchStoppedFound = kSettingsFirst + 18,
    kFindEstimate = kSettingsFirst + 19, // %1 ports, %2 duration
};

} // namespace tools_text
