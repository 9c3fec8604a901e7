// Parsing of the viewer's argument texts into FLaunchData.
#include "System/VornicRIZiziriTypes.h"

#include "GenericPlatform/GenericPlatformHttp.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/CappedFile.h"
#include "Misc/CString.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "HAL/FileManager.h"
#include "Misc/CommandLineOptions.h"
#include "System/VornicLinkScene.h"

// Turns the viewer's argument text into the fields of FLaunchData and settles which navigation
// mode a run uses. Constructing an FLaunchData runs Parse, which first lets an options file and
// then a link's query parameters add to the text, and only then reads the fields from it. Value
// and switch lookups share one quote mask, so text inside a quoted value never counts as an
// option. The order inside Parse matters: additions come before the reads that should see them,
// and the navigation mode comes before the director camera data that depends on it.
// FVornicViewerStartData, at the end, applies the same headset choice to a mode it already holds.
DEFINE_LOG_CATEGORY_STATIC(LogVornicLaunchData, Log, All);

// The launch options of a viewer run, by group (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GLaunchSceneOptions(TEXT("Scene"), 10,
	{
		{TEXT("scene"), TEXT("<file|address|id>"), TEXT("the scene to open: a package or document file (a relative path starts at the working folder), a web address, or a package id")},
		{TEXT("sceneguid"), TEXT("<id>"), TEXT("a library package to open by its identifier")},
		{TEXT("guid"), TEXT("<id>"), TEXT("the library item being run")},
		{TEXT("PortalMode"), nullptr, TEXT("open the portal instead of a scene")},
		{TEXT("360Image"), nullptr, TEXT("the scene is a 360-degree picture")},
		{TEXT("quality"), TEXT("<level>"), TEXT("the graphics quality level")},
		{TEXT("VCLocale"), TEXT("<tag>"), TEXT("language of voice commands")},
		{TEXT("WrittenLocale"), TEXT("<tag>"), TEXT("language of written texts")},
		{TEXT("localpkg"), TEXT("<id>"), TEXT("a package shared by a computer on the local network")},
		{TEXT("seamless_scene"), TEXT("<id>"), TEXT("a package handed over by another viewer process")},
		{TEXT("home_guid"), TEXT("<id>"), TEXT("the home item of the library")},
		{TEXT("SM"), nullptr, TEXT("started by the showroom on a package file")},
	});

// These rows only describe the switches; GetNavigationType picks the mode from its own checks and
// the table in VornicNavigationSwitches. A new mode therefore needs an entry there as well. MR
// sets bMixedReality and selects no mode.
static const FCommandLineOptions::FRegistration GLaunchNavigationOptions(TEXT("Navigation"), 11,
	{
		{TEXT("Desktop"), nullptr, TEXT("desktop navigation (keyboard and mouse)")},
		{TEXT("VR"), nullptr, TEXT("head-mounted display")},
		{TEXT("VRMobile"), nullptr, TEXT("phone in a headset holder")},
		{TEXT("VROculusMobile"), nullptr, TEXT("standalone headset")},
		{TEXT("MR"), nullptr, TEXT("mixed reality with other users")},
		{TEXT("Mobile"), nullptr, TEXT("touch screen")},
		{TEXT("ARMode"), nullptr, TEXT("augmented reality (phones and tablets)")},
		{TEXT("ARMech"), nullptr, TEXT("augmented reality with mechanical navigation")},
		{TEXT("Mech"), nullptr, TEXT("mechanical (object inspection) navigation")},
		{TEXT("Nav360"), nullptr, TEXT("360-degree panorama")},
		{TEXT("DirectorCamera"), nullptr, TEXT("render numbered PNG frames of the scene and exit")},
		{TEXT("DirectorCamera360"), nullptr, TEXT("render a panorama from each camera of -camid= and exit")},
	});

// Each name here also has a CommandLineOnly row in LinkOptionRules. A new option without such a
// row could be set by a link.
static const FCommandLineOptions::FRegistration GLaunchDirectorOptions(TEXT("Director camera"), 12,
	{
		{TEXT("OutputFolder"), TEXT("<folder>"), TEXT("where the frames go (made when missing; default: the working folder)")},
		{TEXT("startframe"), TEXT("<n>"), TEXT("first frame of the main animation (0)")},
		{TEXT("endframe"), TEXT("<n>"), TEXT("last frame (0)")},
		{TEXT("RenderWidth"), TEXT("<pixels>"), TEXT("frame width (1-16384; default: the view's)")},
		{TEXT("RenderHeight"), TEXT("<pixels>"), TEXT("frame height (1-16384; default: the view's)")},
		{TEXT("FOV"), TEXT("<degrees>"), TEXT("field of view (more than 0, less than 180; default: the view's)")},
		{TEXT("camid"), TEXT("<id,id,...>"), TEXT("the camera nodes to render from")},
	});

// What a link may set differs within this group: key_login and invite are taken as they come,
// schedule and the two learning ids must be identifiers, and the rest are dropped.
static const FCommandLineOptions::FRegistration GLaunchLinkOptions(TEXT("Links, sessions and learning"), 13,
	{
		{TEXT("protocol"), TEXT("<link>"), TEXT("a link handed over by the desktop (its query parameters become options)")},
		{TEXT("protocol_debug"), TEXT("<file>"), TEXT("options read from a file")},
		{TEXT("invite"), TEXT("<text>"), TEXT("an invitation to join")},
		{TEXT("schedule"), TEXT("<id>"), TEXT("a scheduled collaboration session to join")},
		{TEXT("key_login"), TEXT("<key>"), TEXT("sign in with this login key")},
		{TEXT("serverjson"), TEXT("<json>"), TEXT("the game-server description of a dedicated server")},
		{TEXT("tcapi"), nullptr, TEXT("started from a learning record store")},
		{TEXT("tcjson"), TEXT("<file>"), TEXT("the learning launch file")},
		{TEXT("learning_guid"), TEXT("<id>"), TEXT("the learning item")},
		{TEXT("lesson_guid"), TEXT("<id>"), TEXT("the lesson")},
	});

namespace
{
	// Largest protocol_debug file that is read; larger ones add nothing.
	constexpr int64 MaxDebugProtocolFileBytes = 64 * 1024;

	// Line breaks do not count here, while HasSwitch uses FChar::IsWhitespace, which accepts them
	// too.
	bool IsBlank(TCHAR C)
	{
		return C == TCHAR(' ') || C == TCHAR('\t');
	}

	// Folds ASCII letters only, so matching does not depend on the locale: "q" becomes "Q", and an
	// accented letter stays as it is.
	TCHAR AsciiUpper(TCHAR C)
	{
		return (C >= TCHAR('a') && C <= TCHAR('z')) ? TCHAR(C - (TCHAR('a') - TCHAR('A'))) : C;
	}

	// Marks the characters of quoted values (a quote right after "=" or at the start of a word, up
	// to its closing quote). Options and switches are never recognised inside them, so a value can
	// not smuggle in an option of its own.
	TArray<bool> QuotedMask(const FString& Text)
	{
		// The mask has one entry per character of Text, so it is only valid for the exact text it
		// was built from and must be rebuilt after Arguments grows.
		const int32 Len = Text.Len();
		TArray<bool> Mask;
		Mask.Init(false, Len);
		// Starting with a blank lets a quote at the very first character open a quoted value.
		TCHAR Previous = TCHAR(' ');
		for (int32 i = 0; i < Len; ++i)
		{
			const TCHAR C = Text[i];
			// A quote in the middle of a word opens nothing: in -invite=it's the quote follows
			// "t", so the text after it is still searched for options.
			if ((C == TCHAR('"') || C == TCHAR('\'')) && (Previous == TCHAR('=') || IsBlank(Previous)))
			{
				int32 End = i + 1;
				while (End < Len && Text[End] != C)
				{
					++End;
				}
				// Both quote characters are masked along with the text between them. Without a
				// closing quote End equals Len, and the limit keeps the write inside the mask
				// while the rest of the text counts as quoted.
				for (int32 j = i; j < FMath::Min(End + 1, Len); ++j)
				{
					Mask[j] = true;
				}
				// The loop's own increment then steps past the closing quote. With Previous set to
				// that quote, another quote directly after it opens no new value.
				i = End;
				Previous = C;
				continue;
			}
			// Blanks between "=" and a quote keep the "=" as what came before.
			if (!(IsBlank(C) && Previous == TCHAR('=')))
			{
				Previous = C;
			}
		}
		return Mask;
	}

	bool MatchesAt(const FString& Text, int32 At, const FString& Needle)
	{
		// Callers may pass any position up to the end of the text; a needle that would run past it
		// is simply no match.
		if (At + Needle.Len() > Text.Len())
		{
			return false;
		}
		for (int32 k = 0; k < Needle.Len(); ++k)
		{
			if (AsciiUpper(Text[At + k]) != AsciiUpper(Needle[k]))
			{
				return false;
			}
		}
		return true;
	}

	// First position of Needle (ignoring ASCII case) outside quoted values whose preceding
	// character passes Accept; INDEX_NONE when none.
	template <typename FAccept>
	int32 FindOption(const FString& Text, const TArray<bool>& Mask, const FString& Needle, FAccept Accept)
	{
		// Needle must not be empty, or the loop would reach Mask[Text.Len()], one past the end.
		// ArgValueIn returns early on an empty key and always adds "=". A needle longer than the
		// text makes Last negative, and the loop does not run.
		const int32 Last = Text.Len() - Needle.Len();
		for (int32 i = 0; i <= Last; ++i)
		{
			if (Mask[i] || !MatchesAt(Text, i, Needle))
			{
				continue;
			}
			// A match at the very start has no character before it and counts as the start of a
			// word.
			if (i == 0 || Accept(Text[i - 1]))
			{
				return i;
			}
		}
		return INDEX_NONE;
	}

	// Link parameter names are written unquoted into Arguments, so a blank, dash or "=" in one
	// could form another option. Only ASCII letters, digits and "_" pass, and at least one is
	// needed.
	bool IsPlainName(const FString& Name)
	{
		if (Name.IsEmpty())
		{
			return false;
		}
		for (const TCHAR C : Name)
		{
			const bool bWord = (C >= TCHAR('a') && C <= TCHAR('z')) || (C >= TCHAR('A') && C <= TCHAR('Z')) ||
				(C >= TCHAR('0') && C <= TCHAR('9')) || C == TCHAR('_');
			if (!bWord)
			{
				return false;
			}
		}
		return true;
	}

	// What a link may give an option. Options that write files, choose folders or pick what the run
	// is (the learning launch file, the director camera's frames, the scene summary, a dedicated
	// server's description, another options file) are the command line's alone; options that name
	// what the run opens follow the rule of every link's scene; ids are identifier text, never a
	// path or an address.
	enum class ELinkOption : uint8
	{
		// Also the answer for names without a row; their values need only pass the quote and
		// control character check in HandleProtocol.
		Taken,
		CommandLineOnly,
		// This rule and Identifier test values, so a bare name without "=" passes both and is
		// added as a switch.
		Scene,
		Identifier,
	};

	struct FLinkOptionRule
	{
		const TCHAR* Name;
		ELinkOption Rule;
	};

	// Names are compared whole, so DirectorCamera does not cover DirectorCamera360 and each needs
	// its own row. An option a link must not set freely has to be listed, since unlisted names are
	// taken.
	constexpr FLinkOptionRule LinkOptionRules[] = {
		{TEXT("tcapi"), ELinkOption::CommandLineOnly},
		{TEXT("tcjson"), ELinkOption::CommandLineOnly},
		{TEXT("DirectorCamera"), ELinkOption::CommandLineOnly},
		{TEXT("DirectorCamera360"), ELinkOption::CommandLineOnly},
		{TEXT("OutputFolder"), ELinkOption::CommandLineOnly},
		{TEXT("startframe"), ELinkOption::CommandLineOnly},
		{TEXT("endframe"), ELinkOption::CommandLineOnly},
		{TEXT("RenderWidth"), ELinkOption::CommandLineOnly},
		{TEXT("RenderHeight"), ELinkOption::CommandLineOnly},
		{TEXT("FOV"), ELinkOption::CommandLineOnly},
		{TEXT("camid"), ELinkOption::CommandLineOnly},
		{TEXT("SceneSummary"), ELinkOption::CommandLineOnly},
		{TEXT("SceneSummaryTimeout"), ELinkOption::CommandLineOnly},
		{TEXT("serverjson"), ELinkOption::CommandLineOnly},
		{TEXT("protocol"), ELinkOption::CommandLineOnly},
		{TEXT("protocol_debug"), ELinkOption::CommandLineOnly},
		{TEXT("scene"), ELinkOption::Scene},
		{TEXT("localpkg"), ELinkOption::Scene},
		{TEXT("seamless_scene"), ELinkOption::Scene},
		{TEXT("sceneguid"), ELinkOption::Identifier},
		{TEXT("home_guid"), ELinkOption::Identifier},
		{TEXT("guid"), ELinkOption::Identifier},
		{TEXT("schedule"), ELinkOption::Identifier},
		{TEXT("learning_guid"), ELinkOption::Identifier},
		{TEXT("lesson_guid"), ELinkOption::Identifier},
	};

	// Case is ignored because the option lookups ignore it too; otherwise "TCAPI" in a link would
	// miss its row and still work as the switch.
	ELinkOption LinkOptionRule(const FString& Name)
	{
		for (const FLinkOptionRule& Row : LinkOptionRules)
		{
			if (Name.Equals(Row.Name, ESearchCase::IgnoreCase))
			{
				return Row.Rule;
			}
		}
		return ELinkOption::Taken;
	}

	// An id as links carry them: 1 to 64 letters, digits, "-" and "_", optionally in braces.
	bool IsIdentifierText(const FString& Value)
	{
		// Braces count only as a pair: "{ab-1}" is checked as "ab-1", "{ab-1" fails on its brace,
		// and "{}" fails as empty. The length test comes first so that an empty value is never
		// indexed.
		const bool bBraced = Value.Len() >= 2 && Value[0] == TCHAR('{') && Value[Value.Len() - 1] == TCHAR('}');
		const FString Id = bBraced ? Value.Mid(1, Value.Len() - 2) : Value;
		if (Id.IsEmpty() || Id.Len() > 64)
		{
			return false;
		}
		for (const TCHAR C : Id)
		{
			const bool bIdChar = (C >= TCHAR('a') && C <= TCHAR('z')) || (C >= TCHAR('A') && C <= TCHAR('Z')) || (C >= TCHAR('0') && C <= TCHAR('9'))
				|| C == TCHAR('-') || C == TCHAR('_');
			if (!bIdChar)
			{
				return false;
			}
		}
		return true;
	}
}

// All fields are filled here once; afterwards Arguments also holds whatever the options file and
// the link added.
FLaunchData::FLaunchData(FString Args)
	: Arguments(MoveTemp(Args))
{
	Parse();
}

void FLaunchData::Parse()
{
	// The options file goes first because it may itself name the link that is read next. A
	// protocol_debug inside that file is not followed, as this lookup happens once.
	const FString DebugFile = GetArgValue(TEXT("protocol_debug"), TEXT(""));
	if (!DebugFile.IsEmpty())
	{
		HandleDebugProtocol(DebugFile);
	}
	// What the command line (and the file it names) says, before a link adds its own options.
	const FString OwnArguments = Arguments;
	// Read from the grown text, so a link given in the options file is handled like one on the
	// command line.
	Protocol = GetArgValue(TEXT("protocol"), TEXT(""));
	if (!Protocol.IsEmpty())
	{
		HandleProtocol();
	}
	SceneGuid = GetArgValue(TEXT("sceneguid"), TEXT(""));
	// The learning launch file and the two learning ids exclude each other: with tcapi set,
	// learning_guid and lesson_guid are not read at all.
	bTinCanAPI = HasSwitch(TEXT("tcapi"));
	if (bTinCanAPI)
	{
		TinCanJson = GetArgValue(TEXT("tcjson"), TEXT(""));
	}
	else
	{
		LearningGuid = GetArgValue(TEXT("learning_guid"), TEXT(""));
		LessonGuid = GetArgValue(TEXT("lesson_guid"), TEXT(""));
	}
	HomeGuid = GetArgValue(TEXT("home_guid"), TEXT(""));
	VoiceCommandsLocale = GetArgValue(TEXT("VCLocale"), TEXT(""));
	WrittenLocale = GetArgValue(TEXT("WrittenLocale"), TEXT(""));
	Scene = GetArgValue(TEXT("scene"), TEXT(""));
	ServerJson = GetArgValue(TEXT("serverjson"), TEXT(""));
	// An empty key is no key: the argument after it is not taken for one.
	KeyLogin = ArgValueIn(Arguments, TEXT("key_login"), TEXT(""), false);
	// True when a key is found now but none was in the text saved before HandleProtocol ran, so it
	// can only have come from the link.
	bKeyLoginFromLink = !KeyLogin.IsEmpty() && ArgValueIn(OwnArguments, TEXT("key_login"), TEXT(""), false).IsEmpty();
	SeamlessScene = GetArgValue(TEXT("seamless_scene"), TEXT(""));
	LocalPackage = GetArgValue(TEXT("localpkg"), TEXT(""));
	Schedule = GetArgValue(TEXT("schedule"), TEXT(""));
	ContentGuid = GetArgValue(TEXT("guid"), TEXT(""));

	NavigationMode = GetNavigationType();

	bSM = HasSwitch(TEXT("SM"));
	Invite = GetArgValue(TEXT("invite"), TEXT(""));
	bMixedReality = HasSwitch(TEXT("MR"));

	const FString QualityText = GetArgValue(TEXT("quality"), TEXT(""));
	// Without the option Quality keeps its initial value. Text that does not start with a number
	// gives 0 through Atoi.
	if (!QualityText.IsEmpty())
	{
		Quality = FCString::Atoi(*QualityText);
	}
	b360Image = HasSwitch(TEXT("360Image"));

	if (NavigationMode == ENavigationMode::eDirectorCamera)
	{
		DirectorCameraData = GetDirectorCameraIniData(false);
	}
	else if (NavigationMode == ENavigationMode::eDirectorCamera360)
	{
		DirectorCameraData = GetDirectorCameraIniData(true);
	}
	// Must come after Scene and SceneGuid are read. Only those two count as a scene here, so a run
	// given just localpkg or seamless_scene is also marked as portal mode.
	bPortalMode = HasSwitch(TEXT("PortalMode")) || (Scene.IsEmpty() && SceneGuid.IsEmpty());
}

FString FLaunchData::GetArgValue(FString Key, FString Default) const
{
	return ArgValueIn(Arguments, MoveTemp(Key), MoveTemp(Default));
}

// Finds the option in Text and cuts out its value, falling back to Default when the option is
// absent or its value is empty. The spelling with a dash is looked for first over the whole text,
// so "scene=a -scene=b" gives "b"; among equal spellings the first one wins.
FString FLaunchData::ArgValueIn(const FString& Text, FString Key, FString Default, bool bBlanksBeforeValue)
{
	// Callers may write the key with its dash; one is removed, because the search text adds it
	// again.
	if (Key.StartsWith(TEXT("-")))
	{
		Key.RightChopInline(1);
	}
	if (Key.IsEmpty())
	{
		return Default;
	}
	const TArray<bool> Mask = QuotedMask(Text);
	const FString Dashed = TEXT("-") + Key + TEXT("=");
	int32 ValueStart = INDEX_NONE;
	int32 At = FindOption(Text, Mask, Dashed, [](TCHAR Before) { return IsBlank(Before); });
	if (At != INDEX_NONE)
	{
		ValueStart = At + Dashed.Len();
	}
	else
	{
		const FString Plain = Key + TEXT("=");
		// Accepting a dash before the name also finds "--scene=x", which the first search misses
		// because its dash follows another dash. Looking for "guid" does not stop at "home_guid=",
		// where "_" comes before the name.
		At = FindOption(Text, Mask, Plain, [](TCHAR Before) { return IsBlank(Before) || Before == TCHAR('-'); });
		if (At == INDEX_NONE)
		{
			return Default;
		}
		ValueStart = At + Plain.Len();
	}

	const int32 Len = Text.Len();
	int32 i = ValueStart;
	// With blanks allowed, "-scene= -VR" gives the value "-VR". Without them the value ends where
	// it starts, comes out empty and becomes Default.
	while (bBlanksBeforeValue && i < Len && IsBlank(Text[i]))
	{
		++i;
	}
	if (i >= Len)
	{
		return Default;
	}
	FString Value;
	const TCHAR First = Text[i];
	if (First == TCHAR('"') || First == TCHAR('\''))
	{
		// Only the same kind of quote closes the value, so "it's" in double quotes stays whole. If
		// none follows, the value runs to the end of the text.
		int32 End = i + 1;
		while (End < Len && Text[End] != First)
		{
			++End;
		}
		Value = Text.Mid(i + 1, End - (i + 1));
	}
	else
	{
		int32 End = i;
		while (End < Len && !IsBlank(Text[End]))
		{
			++End;
		}
		Value = Text.Mid(i, End - i);
	}
	return Value.IsEmpty() ? Default : Value;
}

// A switch is a whole word after one "-" or "/". "-VRMobile" is not VR because "M" follows the
// name, "-VR=1" is not because "=" follows it, and "--VR" is not because its second dash does not
// start a word.
bool FLaunchData::HasSwitch(const FString& Name) const
{
	if (Name.IsEmpty())
	{
		return false;
	}
	const TArray<bool> Mask = QuotedMask(Arguments);
	const int32 Len = Arguments.Len();
	// Starts at 1 because the lead character at i - 1 must exist.
	for (int32 i = 1; i + Name.Len() <= Len; ++i)
	{
		if (Mask[i] || !MatchesAt(Arguments, i, Name))
		{
			continue;
		}
		const TCHAR Lead = Arguments[i - 1];
		if (Lead != TCHAR('-') && Lead != TCHAR('/'))
		{
			continue;
		}
		// The lead character must begin the text or follow whitespace, so the "/VR" inside a path
		// such as rooms/VR is no switch.
		if (i - 1 > 0 && !FChar::IsWhitespace(Arguments[i - 2]))
		{
			continue;
		}
		const int32 End = i + Name.Len();
		if (End == Len || FChar::IsWhitespace(Arguments[End]))
		{
			return true;
		}
	}
	return false;
}

// The order of the rows is the precedence, since GetNavigationType returns the first one present:
// "-Mobile -Desktop" gives eDesktop. VR and ARMode have no row because their result also depends
// on the device or platform. The array is static, so the returned view stays valid.
TArrayView<const FVornicNavigationSwitch> VornicNavigationSwitches()
{
	static const FVornicNavigationSwitch Switches[] = {
		{TEXT("Desktop"), ENavigationMode::eDesktop},
		{TEXT("Mobile"), ENavigationMode::eMobile},
		{TEXT("VRMobile"), ENavigationMode::eVRMobile},
		{TEXT("Mech"), ENavigationMode::eMechanical},
		{TEXT("Nav360"), ENavigationMode::e360},
		{TEXT("ARMech"), ENavigationMode::eARMech},
		{TEXT("DirectorCamera"), ENavigationMode::eDirectorCamera},
		{TEXT("DirectorCamera360"), ENavigationMode::eDirectorCamera360},
		{TEXT("VROculusMobile"), ENavigationMode::eVROculusMobile},
	};
	return TArrayView<const FVornicNavigationSwitch>(Switches, UE_ARRAY_COUNT(Switches));
}

ENavigationMode FLaunchData::GetNavigationType() const
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	return GetNavigationType(Hardware->GetDeviceData(), FVornicHardwareManager::IsAndroid() || FVornicHardwareManager::IsIOS());
}

// Takes the device and platform as parameters, so the result depends only on these and Arguments.
// VR is tested before everything else and wins over any other mode switch.
ENavigationMode FLaunchData::GetNavigationType(const FDeviceData& Device, bool bMobilePlatform) const
{
	if (HasSwitch(TEXT("VR")))
	{
		// A headset on Android means a standalone device; any other combination, including no
		// headset at all, gives plain VR.
		return (Device.bHasHMD && Device.Platform == EOSPlatform::eAndroid) ? ENavigationMode::eVROculusMobile : ENavigationMode::eVR;
	}
	// On other platforms ARMode is passed over, not refused: "-ARMode -Mech" on a desktop gives
	// eMechanical.
	if (bMobilePlatform && HasSwitch(TEXT("ARMode")))
	{
		return ENavigationMode::eAR;
	}
	for (const FVornicNavigationSwitch& Rule : VornicNavigationSwitches())
	{
		if (HasSwitch(Rule.Name))
		{
			return Rule.Mode;
		}
	}
	return ENavigationMode::eNone;
}

// Repeats the choice with the current device data, which can change what VR leads to.
// DirectorCameraData is left as Parse filled it.
void FLaunchData::RefreshNavigationMode()
{
	NavigationMode = GetNavigationType();
}

// Numbers that are missing or unreadable become 0, so an absent option and an explicit 0 look
// alike to the user of this data. Ranges are not checked here.
FVornicDirectorCameraData FLaunchData::GetDirectorCameraIniData(bool b360) const
{
	FVornicDirectorCameraData Data;
	const FString CamIds = GetArgValue(TEXT("camid"), TEXT(""));
	if (!CamIds.IsEmpty())
	{
		TArray<FString> Pieces;
		// Empty pieces are kept, so each id holds its place in the list: "3, 7,,9" gives four
		// entries, the second trimmed to "7" and the third empty.
		CamIds.ParseIntoArray(Pieces, TEXT(","), false);
		for (const FString& Piece : Pieces)
		{
			Data.CameraIds.Add(FVornicGUID(0, Piece.TrimStartAndEnd()));
		}
	}
	Data.OutputFolder = GetArgValue(TEXT("OutputFolder"), TEXT(""));
	Data.StartFrame = FCString::Atoi(*GetArgValue(TEXT("startframe"), TEXT("")));
	Data.EndFrame = FCString::Atoi(*GetArgValue(TEXT("endframe"), TEXT("")));
	Data.RenderWidth = FCString::Atoi(*GetArgValue(TEXT("RenderWidth"), TEXT("")));
	Data.RenderHeight = FCString::Atoi(*GetArgValue(TEXT("RenderHeight"), TEXT("")));
	Data.FOV = FCString::Atof(*GetArgValue(TEXT("FOV"), TEXT("")));
	Data.bRender360 = b360;
	return Data;
}

// Appends the link's accepted query parameters to Arguments as options. They land behind the
// existing text, so an option already given there with a dash is found first and keeps its value.
// A link without "?" adds nothing.
void FLaunchData::HandleProtocol()
{
	FString Query;
	if (!Protocol.Split(TEXT("?"), nullptr, &Query))
	{
		return;
	}
	FString WithoutFragment;
	if (Query.Split(TEXT("#"), &WithoutFragment, nullptr))
	{
		Query = WithoutFragment;
	}
	TArray<FString> Pieces;
	// Pieces are split before decoding, so an encoded "&" or "=" stays part of its value. Empty
	// pieces, as in "a=1&&b=2", are skipped.
	Query.ParseIntoArray(Pieces, TEXT("&"), true);
	for (const FString& Piece : Pieces)
	{
		FString RawName;
		FString RawValue;
		const bool bHasValue = Piece.Split(TEXT("="), &RawName, &RawValue);
		// Decoding comes before the checks so that an encoded spelling meets the same rule:
		// "%74capi" becomes "tcapi" and is dropped.
		const FString Name = FGenericPlatformHttp::UrlDecode(bHasValue ? RawName : Piece);
		if (!IsPlainName(Name))
		{
			UE_LOG(LogVornicLaunchData, Warning, TEXT("A link parameter whose name is not a plain word was dropped"));
			continue;
		}
		const ELinkOption Rule = LinkOptionRule(Name);
		if (Rule == ELinkOption::CommandLineOnly)
		{
			UE_LOG(LogVornicLaunchData, Warning, TEXT("The link parameter %s is only taken from the command line; dropped"), *Name);
			continue;
		}
		if (!bHasValue)
		{
			Arguments += TEXT(" -") + Name;
			continue;
		}
		const FString Value = FGenericPlatformHttp::UrlDecode(RawValue);
		// The value is written between double quotes below. A quote inside it would end it early
		// and let the rest, such as " -tcapi", be read as an option of its own.
		if (FVornicLinkScene::HasQuoteOrControl(Value))
		{
			UE_LOG(LogVornicLaunchData, Warning, TEXT("The value of link parameter %s holds a quote or a control character; dropped"), *Name);
			continue;
		}
		if (const TCHAR* Refusal = Rule == ELinkOption::Scene ? FVornicLinkScene::WhyRefused(Value) : nullptr)
		{
			UE_LOG(LogVornicLaunchData, Warning, TEXT("The link parameter %s is not opened: its value %s; dropped"), *Name, Refusal);
			continue;
		}
		if (Rule == ELinkOption::Identifier && !IsIdentifierText(Value))
		{
			UE_LOG(LogVornicLaunchData, Warning, TEXT("The value of link parameter %s is no identifier; dropped"), *Name);
			continue;
		}
		// For the query "scene=a%20b&VR", when WhyRefused has no objection, Arguments grows by:
		// -scene="a b" -VR. The quotes keep a value with blanks in one piece, and the leading
		// blank separates it from the text before.
		Arguments += TEXT(" -") + Name + TEXT("=\"") + Value + TEXT("\"");
	}
}

// Adds the file's text unfiltered, without the link rules, because it counts as part of the
// command line's own arguments. A file that cannot be read adds nothing and is not logged here.
void FLaunchData::HandleDebugProtocol(const FString& FilePath)
{
	FString Text;
	const ECappedFileRead Read = FCappedFile::LoadText(FilePath, MaxDebugProtocolFileBytes, Text);
	if (Read == ECappedFileRead::TooLarge)
	{
		UE_LOG(LogVornicLaunchData, Warning, TEXT("protocol_debug file %s is larger than %lld bytes; ignored"), *FilePath,
			static_cast<long long>(MaxDebugProtocolFileBytes));
	}
	if (Read == ECappedFileRead::Read)
	{
		Arguments += TEXT(" ") + Text;
	}
}

// Makes a relative file path absolute and returns everything else exactly as given, untrimmed:
// empty text, web addresses, absolute paths and package ids.
FString FLaunchData::ResolveCommandLineScene(const FString& Scene)
{
	const FString Given = Scene.TrimStartAndEnd();
	if (Given.IsEmpty() || Given.Contains(TEXT("://")) || !FPaths::IsRelative(Given))
	{
		return Scene;
	}
	const FString Full = FPaths::ConvertRelativePathToFull(Given);
	const bool bExists = IFileManager::Get().FileExists(*Full) || IFileManager::Get().DirectoryExists(*Full);
	// A separator or an extension marks a path even when nothing exists there, so a mistyped
	// "rooms/a.pkg" stays a path. A bare word like "abc123" becomes a path only if a file or
	// folder of that name exists; otherwise it passes on as an id.
	const bool bLooksLikeFile = Given.Contains(TEXT("/")) || Given.Contains(TEXT("\\")) || !FPaths::GetExtension(Given).IsEmpty();
	return bExists || bLooksLikeFile ? Full : Scene;
}

ENavigationMode FVornicViewerStartData::GetNavigationType() const
{
	return GetNavigationType(FVornicHardwareManager::Get()->GetDeviceData());
}

// Only eVRFPS depends on the device; any other stored mode is returned unchanged. The headset test
// matches the one for the VR switch in FLaunchData, and the two should change together.
ENavigationMode FVornicViewerStartData::GetNavigationType(const FDeviceData& Device) const
{
	if (NavigationType != ENavigationMode::eVRFPS)
	{
		return NavigationType;
	}
	return (Device.bHasHMD && Device.Platform == EOSPlatform::eAndroid) ? ENavigationMode::eVROculusMobile : ENavigationMode::eVR;
}
