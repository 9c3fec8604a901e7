/*
 * Turns links into actions: joining invites and scheduled sessions, opening browser VR and shared
 * local packages, and adding enterprise keys, device attributes and packages. HandleURL picks a
 * handler by the link's scheme, its action or a marker in its path. Links that change keys,
 * attributes or the library are first read, then a question is shown, and the change runs when the
 * user confirms. Key and attribute changes read the link again at that time; packages go by path
 * to the portal's task queue. A successful result may just mean that work was started.
 */
#include "Managers/VornicURLProtocolsManager.h"

#include "Engine/EngineBaseTypes.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/Tasks/VornicEnterprisePackageTasks.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Base64.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Misc/ShownText.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "System/VornicLocalPackage.h"
#include "System/VornicRIZiziriGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicURLProtocols, Log, All);

namespace VornicURLProtocolsImpl
{
	const TCHAR* const NotSupportedTitle = TEXT("Not Supported Link!");

	// A confirmation prompt: the portal text Key (English Fallback) with the link's own text as its
	// {0}, shown on one line without hidden characters, with no quotation mark that could close the
	// marks around it, and cut past its cap, so that a link cannot write the question the user answers.
	bool LinkStartsWith(const FString& Text, const TCHAR* Prefix)
	{
		return Text.StartsWith(Prefix, ESearchCase::IgnoreCase);
	}

	bool IsHttpsLinkWith(const FString& Text, const TCHAR* Part)
	{
		return LinkStartsWith(Text, TEXT("https://")) && Text.Contains(Part, ESearchCase::IgnoreCase);
	}

	// The first matching prefix of a configuration action, or null.
	const TCHAR* MatchLinkPrefix(const FString& Link, std::initializer_list<const TCHAR*> Prefixes)
	{
		// The prefix itself is returned, not just a yes, because ReadLinkParameters cuts the link
		// by its length.
		for (const TCHAR* Prefix : Prefixes)
		{
			if (LinkStartsWith(Link, Prefix))
			{
				return Prefix;
			}
		}
		return nullptr;
	}

	const std::initializer_list<const TCHAR*> KeyLinkPrefixes = {TEXT("vornic://enterprise_key.add?"), TEXT("vornic://encryption_key.add?")};
	const std::initializer_list<const TCHAR*> AttributeLinkPrefixes = {TEXT("vornic://device_attribute.set?")};
	// The closing question mark is part of the match: enterprise_package.add? does not match a
	// link with enterprise_package.add_list?, so the order in which these two lists are tried does
	// not matter.
	const std::initializer_list<const TCHAR*> PackageLinkPrefixes = {TEXT("vornic://enterprise_package.add?"), TEXT("vornic://secure_package.add?")};
	const std::initializer_list<const TCHAR*> ListLinkPrefixes = {
		TEXT("vornic://enterprise_package.add_list?"), TEXT("vornic://secure_package.add_list?")};

	// The action's parameters: name and Base64-decoded value, in order. False when a value is not
	// valid Base64.
	bool ReadLinkParameters(const FString& Link, const TCHAR* Prefix, TArray<TPair<FString, FString>>& Out)
	{
		// Link must start with Prefix, of which only the length is used. Empty pieces, as between
		// two ampersands, are dropped.
		TArray<FString> Parts;
		Link.Mid(FCString::Strlen(Prefix)).ParseIntoArray(Parts, TEXT("&"), true);
		for (const FString& Part : Parts)
		{
			FString Name;
			FString Encoded;
			// Split cuts at the first equals sign, so Base64 padding stays with the value:
			// name=QQ== gives the name "name" and the value QQ==, which decodes to A. A piece
			// without an equals sign is skipped.
			if (!Part.Split(TEXT("="), &Name, &Encoded))
			{
				continue;
			}
			FString Value;
			if (!FBase64::Decode(Encoded, Value))
			{
				// Out may already hold earlier pairs here, so callers must not use it after false.
				return false;
			}
			// A repeated name is kept as a further pair; the readers below let the last one win.
			Out.Emplace(Name, Value);
		}
		return true;
	}
}

using namespace VornicURLProtocolsImpl;

void UVornicURLProtocolsManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Makes the subsystem collection set up these two managers before this one goes on, since
	// links lead to message boxes and library changes.
	Collection.InitializeDependency<UVornicUIManager>();
	Collection.InitializeDependency<UVornicContentManager>();
	UE_LOG(LogVornicURLProtocols, Log, TEXT("URL protocols manager initialized"));
}

void UVornicURLProtocolsManager::Deinitialize()
{
	UE_LOG(LogVornicURLProtocols, Log, TEXT("URL protocols manager deinitialized"));
	Super::Deinitialize();
}

UVornicGameInstance* UVornicURLProtocolsManager::GetVornicGameInstance() const
{
	return Cast<UVornicGameInstance>(GetGameInstance());
}

int32 UVornicURLProtocolsManager::GetMaxPromptChars()
{
	static const TLimitSetting<int32> MaxPromptChars(TEXT("VornicLinks"), TEXT("MaxPromptTextChars"), MaxPromptTextChars, 1, 4096);
	return MaxPromptChars.Get();
}

FString UVornicURLProtocolsManager::LinkPrompt(const TCHAR* Key, const TCHAR* Fallback, const FString& LinkText)
{
	// The link's text is made quotable before it goes into the sentence; LinkPromptOfShown expects
	// text already treated this way.
	return LinkPromptOfShown(Key, Fallback, FShownText::Quotable(LinkText, GetMaxPromptChars()));
}

FString UVornicURLProtocolsManager::LinkPromptOfShown(const TCHAR* Key, const TCHAR* Fallback, const FString& Shown)
{
	// The link's text goes in as an argument, so braces inside it are not read as placeholders and
	// cannot pull in other text.
	return FText::Format(FTextFormat::FromString(VornicNewPortalLoc(Key, Fallback)), FText::FromString(Shown)).ToString();
}

FHandleURLResult UVornicURLProtocolsManager::HandleURL(const FString& InLink)
{
	// The handlers get the trimmed link, so a pasted space in front does not hide the prefix.
	const FString Link = InLink.TrimStartAndEnd();
	if (LinkStartsWith(Link, TEXT("vornicvr://")))
	{
		return HandleBrowserVRProtocol(Link);
	}
	if (LinkStartsWith(Link, TEXT("vornicinvite://")))
	{
		return HandleInviteProtocol(Link);
	}
	if (IsHttpsLinkWith(Link, TEXT("/invite.html?invite=")))
	{
		return HandleHttpInviteProtocol(Link);
	}
	if (IsHttpsLinkWith(Link, TEXT("/join-session/")))
	{
		return HandleScheduledSessionProtocol(Link);
	}
	if (VornicLocalPackage::IsLocalPackageLink(Link))
	{
		return HandleLocalPackageLink(Link);
	}
	if (MatchLinkPrefix(Link, KeyLinkPrefixes))
	{
		return HandleAddEnterpriseKeyProtocol(Link);
	}
	if (MatchLinkPrefix(Link, AttributeLinkPrefixes))
	{
		return HandleDeviceAttributeProtocol(Link);
	}
	if (MatchLinkPrefix(Link, PackageLinkPrefixes))
	{
		return HandleAddEnterprisePackageProtocol(Link);
	}
	if (MatchLinkPrefix(Link, ListLinkPrefixes))
	{
		return HandleAddEnterprisePackageListProtocol(Link);
	}
	return FHandleURLResult(false, false, NotSupportedTitle, FString());
}

bool UVornicURLProtocolsManager::IsLinkSupported(const FString& Link)
{
	return LinkStartsWith(Link, TEXT("vornic://")) || LinkStartsWith(Link, TEXT("vornicvr://")) || LinkStartsWith(Link, TEXT("vornicinvite://"))
		|| IsHttpsLinkWith(Link, TEXT("/invite.html?invite=")) || IsHttpsLinkWith(Link, TEXT("/join-session/")) || VornicLocalPackage::IsLocalPackageLink(Link);
}

// Starts no work and shows nothing, so a caller can classify a link first. A link known only to
// IsLocalPackageLink comes out as Unknown, and so does one with leading spaces, since nothing is
// trimmed here.
EVornicLinkType UVornicURLProtocolsManager::GetLinkType(const FString& Link)
{
	if (LinkStartsWith(Link, TEXT("vornicvr://")))
	{
		return EVornicLinkType::Package;
	}
	if (LinkStartsWith(Link, TEXT("vornicinvite://")) || IsHttpsLinkWith(Link, TEXT("/invite.html?invite=")))
	{
		return EVornicLinkType::Invite;
	}
	if (IsHttpsLinkWith(Link, TEXT("/join-session/")))
	{
		return EVornicLinkType::ScheduledSession;
	}
	if (MatchLinkPrefix(Link, KeyLinkPrefixes))
	{
		return EVornicLinkType::EnterpriseKey;
	}
	if (MatchLinkPrefix(Link, AttributeLinkPrefixes))
	{
		return EVornicLinkType::DeviceAttribute;
	}
	if (MatchLinkPrefix(Link, PackageLinkPrefixes))
	{
		return EVornicLinkType::EnterprisePackage;
	}
	if (MatchLinkPrefix(Link, ListLinkPrefixes))
	{
		return EVornicLinkType::EnterprisePackageList;
	}
	return EVornicLinkType::Unknown;
}

FHandleURLResult UVornicURLProtocolsManager::HandleBrowserVRProtocol(const FString& Link)
{
	const UGameInstance* GameInstance = GetGameInstance();
	FVornicVRPackageGameManager::Get().HandleBrowserVRProtocol(Link, GameInstance ? GameInstance->GetWorld() : nullptr);
	return FHandleURLResult(true, true, FString(), FString());
}

FString UVornicURLProtocolsManager::InviteDataOf(const FString& Link)
{
	// Every query parameter becomes an option of a travel address, which is read as the engine
	// reads one: options from the first "?", a "#" ending them.
	FString Text = Link.Replace(TEXT("vornicinvite://"), TEXT(""), ESearchCase::IgnoreCase).Replace(TEXT("&"), TEXT("?"));
	// Decoded after the ampersands were swapped, so an encoded one (%26) stays part of its value
	// instead of starting a new option.
	Text = FGenericPlatformHttp::UrlDecode(Text);
	const FURL Address(nullptr, *Text, TRAVEL_Absolute);
	// Once the scheme is gone, join?invite=abc&x=1 has the options invite=abc and x=1. Matching
	// the bare word invite returns the rest of its option, =abc.
	const FString Value = Address.GetOption(TEXT("invite"), TEXT(""));
	// Takes off that leading equals sign, and with it the others in the value, Base64 padding
	// included.
	return Value.Replace(TEXT("="), TEXT(""));
}

// Empty when the marker is missing; otherwise the data runs from the marker to the first
// ampersand, or to the first # when there is no ampersand.
FString UVornicURLProtocolsManager::HttpInviteDataOf(const FString& Link)
{
	const TCHAR* const Marker = TEXT("/invite.html?invite=");
	const int32 At = Link.Find(Marker, ESearchCase::IgnoreCase);
	if (At == INDEX_NONE)
	{
		return FString();
	}
	FString Data = Link.Mid(At + FCString::Strlen(Marker));
	int32 Cut = INDEX_NONE;
	if (Data.FindChar(TEXT('&'), Cut) || Data.FindChar(TEXT('#'), Cut))
	{
		Data.LeftInline(Cut);
	}
	// Decoded after the cut, so an encoded ampersand stays in the data: abc%3D&x=1 is cut to
	// abc%3D and becomes abc=.
	return Data.Contains(TEXT("%")) ? FGenericPlatformHttp::UrlDecode(Data) : Data;
}

FString UVornicURLProtocolsManager::ScheduledSessionIdOf(const FString& Link)
{
	TArray<FString> Parts;
	// Empty pieces are dropped, so a closing slash makes no difference: a path ending in
	// /join-session/42/ gives 42.
	Link.ParseIntoArray(Parts, TEXT("/"), true);
	return Parts.IsEmpty() ? FString() : Parts.Last();
}

FHandleURLResult UVornicURLProtocolsManager::HandleInviteProtocol(const FString& Link)
{
	if (UVornicGameInstance* GameInstance = GetVornicGameInstance())
	{
		GameInstance->InviteLinkData(InviteDataOf(Link));
	}
	return FHandleURLResult(true, true, FString(), FString());
}

FHandleURLResult UVornicURLProtocolsManager::HandleHttpInviteProtocol(const FString& Link)
{
	if (UVornicGameInstance* GameInstance = GetVornicGameInstance())
	{
		GameInstance->InviteLinkData(HttpInviteDataOf(Link));
	}
	return FHandleURLResult(true, true, FString(), FString());
}

FHandleURLResult UVornicURLProtocolsManager::HandleScheduledSessionProtocol(const FString& Link)
{
	// The party manager signs in first when needed, then reads and joins the session.
	UVornicGameInstance* GameInstance = GetVornicGameInstance();
	if (UVornicPartyManager* Party = GameInstance ? GameInstance->GetPartyManager() : nullptr)
	{
		Party->HandleScheduledSession(ScheduledSessionIdOf(Link), true);
	}
	return FHandleURLResult(true, true, FString(), FString());
}

FHandleURLResult UVornicURLProtocolsManager::HandleLocalPackageLink(const FString& Link)
{
	FString Address;
	// A link that cannot be parsed is refused here, before a dialog opens or the share is asked.
	if (!VornicLocalPackage::ParseAddress(Link, Address))
	{
		return FHandleURLResult(false, false, TEXT("InvalidLinkTitle"), TEXT("ReadLinkDataFailed"));
	}
	// Outside a scene the portal's connect-to-computer dialog takes the address and connects; only
	// once the portal has built that dialog, else the link would be dropped without a word.
	UVornicGameInstance* GameInstance = GetVornicGameInstance();
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
	UVornicNewPortalDesktopRoot* Root = Portal ? Portal->RootWidget : nullptr;
	UVornicNewPortalLaunchController* Launch = Portal ? Cast<UVornicNewPortalLaunchController>(Portal->LaunchController) : nullptr;
	// A missing UI manager counts as not being in a scene.
	if (Launch && Root && Root->ConnectModal && (!UI || UI->GetUIMode() != EUIMode::eSCENE))
	{
		Launch->ShowLocalPackage(Address, true);
		return FHandleURLResult(true, true, FString(), FString());
	}
	// In a scene (or without the portal) the share is asked for its description here and opened
	// directly; what goes wrong is told in one message box.
	TWeakObjectPtr<UVornicURLProtocolsManager> WeakThis(this);
	// The answer may come after this manager is gone, so the callback holds it weakly and carries
	// its own copy of the address.
	VornicLocalPackage::FetchInfo(Address, [WeakThis, Address](EVornicLocalShareResult Result, const FVornicLocalPackageInfo& Info,
											   const FString& Message) {
		UVornicURLProtocolsManager* Self = WeakThis.Get();
		UVornicGameInstance* Game = Self ? Self->GetVornicGameInstance() : nullptr;
		if (Game == nullptr)
		{
			return;
		}
		FString Text;
		switch (Result)
		{
		case EVornicLocalShareResult::Ok:
		{
			int64 NeededMB = 0;
			int64 FreeMB = 0;
			// The PIN is looked at before the storage space. This route has no way to enter one,
			// so the text sends the user to the portal's dialog.
			if (Info.bRequiresPin && !VornicLocalPackage::HasPin(Info.Address))
			{
				Text = VornicNewPortalLoc(TEXT("LocalPackageNeedsPin"), TEXT("This computer asks for a PIN. Close the experience and use Connect to Computer."));
			}
			else if (Info.bKeep && !VornicLocalPackage::HasSpace(Info, NeededMB, FreeMB))
			{
				// HasSpace fills in both sizes: with 900 needed and 250 free the text ends in (900
				// MB needed, 250 MB free). Space matters here only for packages that are kept.
				Text = FString::Format(*VornicNewPortalLoc(TEXT("LocalPackageNoSpace"), TEXT("Not enough storage on this device ({0} MB needed, {1} MB free).")),
					{FString::Printf(TEXT("%lld"), (long long)NeededMB), FString::Printf(TEXT("%lld"), (long long)FreeMB)});
			}
			else
			{
				// Remembered once nothing found here stands in the way of opening, so a refused
				// share does not replace the last address.
				VornicLocalPackage::SaveLastAddress(Info.Address);
				VornicLocalPackage::Open(Game, Info, true);
				return;
			}
			break;
		}
		case EVornicLocalShareResult::Unreachable:
			Text = FString::Format(*VornicNewPortalLoc(TEXT("LocalPackageCantReach"),
									   TEXT("Can't reach {0}. Make sure this device is on the same network as the computer and that Vornic Tessary is still sharing.")),
				{Address});
			break;
		case EVornicLocalShareResult::Blocked:
			Text = VornicNewPortalLoc(TEXT("LocalPackageBlockedMessage"),
				TEXT("Too many wrong PINs: this device is blocked for this session. Ask the person sharing to start sharing again."));
			break;
		default:
			Text = Message;
			break;
		}
		if (UVornicUIManager* Boxes = Game->GetUIManager())
		{
			Boxes->ShowMessage(TEXT("Error"), Text, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"));
		}
	});
	return FHandleURLResult(true, true, FString(), FString());
}

FHandleURLResult UVornicURLProtocolsManager::ReadEnterpriseKeyLink(const FString& Link, FString& OutName, FString& OutSecret)
{
	// Cleared first and filled at the end, so after a failure both are empty and no half-read key
	// gets out.
	OutName.Reset();
	OutSecret.Reset();
	const TCHAR* Prefix = MatchLinkPrefix(Link, KeyLinkPrefixes);
	if (!Prefix)
	{
		return FHandleURLResult(false, false, TEXT("AddEnterpriseKeyError"), TEXT("UnsupportedLinkPrefix"));
	}
	TArray<TPair<FString, FString>> Parameters;
	if (!ReadLinkParameters(Link, Prefix, Parameters))
	{
		// A value that is not Base64 is a broken link: it fails instead of passing silently.
		return FHandleURLResult(false, false, TEXT("AddEnterpriseKeyError"), TEXT("ReadLinkDataFailed"));
	}
	FString Name;
	FString Secret;
	for (const TPair<FString, FString>& Parameter : Parameters)
	{
		// A parameter counts when its name contains the word in any letter case, so KeyName works
		// as name does, and the last match wins.
		if (Parameter.Key.Contains(TEXT("name"), ESearchCase::IgnoreCase))
		{
			Name = Parameter.Value;
		}
		if (Parameter.Key.Contains(TEXT("secret"), ESearchCase::IgnoreCase))
		{
			Secret = Parameter.Value;
		}
	}
	if (Name.IsEmpty() || Secret.IsEmpty())
	{
		return FHandleURLResult(false, false, TEXT("AddEnterpriseKeyError"), TEXT("InvalidOrMissingParams"));
	}
	OutName = Name;
	OutSecret = Secret;
	return FHandleURLResult(true, true, FString(), FString());
}

// Runs after the user confirmed and reads the link afresh, so it needs nothing from the first
// reading; a failed read returns the reader's error unchanged.
FHandleURLResult UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(const FString& Link)
{
	FString Name;
	FString Secret;
	FHandleURLResult Read = ReadEnterpriseKeyLink(Link, Name, Secret);
	if (!Read.bSuccess)
	{
		return Read;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database)
	{
		return FHandleURLResult(false, false, TEXT("AddEnterpriseKeyError"), TEXT("AddEnterpriseKeyFailed"));
	}
	// Names compare without regard to case, so every stored key is looked at; a database without
	// keys reads as an empty list, whatever it answers for it.
	TArray<FVRPackageEnterpriseKey> Stored;
	Database->ListEnterpriseKeys(Stored);
	for (const FVRPackageEnterpriseKey& Key : Stored)
	{
		// Secrets compare exactly. With Acme and s1 stored, ACME with s1 is already there, while
		// ACME with s2 goes on to AddEnterpriseKey.
		if (Key.Name.Equals(Name, ESearchCase::IgnoreCase) && Key.Secret.Equals(Secret, ESearchCase::CaseSensitive))
		{
			return FHandleURLResult(true, true, TEXT("KeyAlreadyExistsTitle"), TEXT("EnterpriseKeyAlreadyExists"));
		}
	}
	if (!Database->AddEnterpriseKey(Name, Secret))
	{
		// Neither the name nor the secret goes into the log.
		UE_LOG(LogVornicURLProtocols, Warning, TEXT("The enterprise key could not be stored"));
		return FHandleURLResult(false, false, TEXT("AddEnterpriseKeyError"), TEXT("AddEnterpriseKeyFailed"));
	}
	return FHandleURLResult(true, true, TEXT("KeyAddedSuccessTitle"), TEXT("EnterpriseKeyAddSuccess"));
}

// Gives name and value pairs from one Base64 parameter that holds a JSON object. The success texts
// are for ApplyDeviceAttributeLink to return once the values are set; the handler that asks the
// question ignores them.
FHandleURLResult UVornicURLProtocolsManager::ReadDeviceAttributeLink(const FString& Link, TArray<TPair<FString, FString>>& OutAttributes)
{
	OutAttributes.Reset();
	const TCHAR* Prefix = MatchLinkPrefix(Link, AttributeLinkPrefixes);
	if (!Prefix)
	{
		return FHandleURLResult(false, false, TEXT("InvalidLinkTitle"), TEXT("UnsupportedLinkPrefix"));
	}
	const FHandleURLResult Unreadable(false, false, TEXT("InvalidLinkTitle"), TEXT("ReadLinkDataFailed"));
	TArray<TPair<FString, FString>> Parameters;
	if (!ReadLinkParameters(Link, Prefix, Parameters))
	{
		return Unreadable;
	}
	FString Data;
	for (const TPair<FString, FString>& Parameter : Parameters)
	{
		if (Parameter.Key.Contains(TEXT("data"), ESearchCase::IgnoreCase))
		{
			Data = Parameter.Value;
		}
	}
	TSharedPtr<FJsonObject> Object;
	// Empty data is refused before parsing, and the object is checked because the loop below reads
	// through it.
	if (Data.IsEmpty() || !FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Data), Object) || !Object.IsValid())
	{
		return Unreadable;
	}
	for (const TPair<FString, TSharedPtr<FJsonValue>>& Member : Object->Values)
	{
		FString Value;
		// Strings, and values that convert to one such as numbers, are taken here:
		// {"site":"A1","floor":3} gives site with A1 and floor with 3. A member without a valid
		// value is still listed, with an empty text.
		if (Member.Value.IsValid() && !Member.Value->TryGetString(Value))
		{
			Value = Member.Value->AsString();
		}
		OutAttributes.Emplace(Member.Key, Value);
	}
	return FHandleURLResult(true, true, TEXT("Success"), TEXT("DeviceAttributesUpdatedSuccess"));
}

FHandleURLResult UVornicURLProtocolsManager::ApplyDeviceAttributeLink(const FString& Link)
{
	TArray<TPair<FString, FString>> Attributes;
	FHandleURLResult Read = ReadDeviceAttributeLink(Link, Attributes);
	if (!Read.bSuccess)
	{
		return Read;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// The values are written one by one and the first failure ends the loop, so the ones before it
	// stay set.
	for (const TPair<FString, FString>& Attribute : Attributes)
	{
		if (!Database || !Database->SetDeviceAttributeValue(Attribute.Key, Attribute.Value))
		{
			return FHandleURLResult(false, false, TEXT("InvalidLinkTitle"), TEXT("ReadLinkDataFailed"));
		}
	}
	return Read;
}

// Apply runs when the user confirms, maybe long after the caller returned, so it must own what it
// uses. Without a UI manager no question can be asked and Apply does not run.
void UVornicURLProtocolsManager::PromptThenApply(const FString& Title, const FString& Message, TFunction<FHandleURLResult()> Apply)
{
	UVornicGameInstance* GameInstance = GetVornicGameInstance();
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	if (!UI)
	{
		return;
	}
	TWeakObjectPtr<UVornicUIManager> WeakUI(UI);
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	Callbacks.OnConfirm.AddLambda([WeakUI, Apply]()
	{
		const FHandleURLResult Result = Apply();
		UVornicUIManager* Live = WeakUI.Get();
		// Empty texts mean that nothing is to be said; PromptThenQueue relies on this because its
		// tasks report for themselves.
		if (Live && !Result.Title.IsEmpty() && !Result.Message.IsEmpty())
		{
			Live->ShowMessage(Result.Title, Result.Message, FMessageCallbacks(), true);
		}
	});
	UI->ShowMessage(Title, Message, Callbacks, true, TEXT("OK"), TEXT("Cancel"));
}

FHandleURLResult UVornicURLProtocolsManager::HandleAddEnterpriseKeyProtocol(const FString& Link)
{
	FString Name;
	FString Secret;
	FHandleURLResult Read = ReadEnterpriseKeyLink(Link, Name, Secret);
	if (!Read.bSuccess)
	{
		return Read;
	}
	// The question shows the name but not the secret.
	const FString Prompt = LinkPrompt(TEXT("AddEnterpriseKeyConfirm"), TEXT("Add the enterprise key \"{0}\" to this device?"), Name);
	// The callback outlives this call, so it holds a copy and not the caller's reference.
	const FString Copy = Link;
	PromptThenApply(TEXT("AddEnterpriseKey"), Prompt, [Copy]() { return ApplyEnterpriseKeyLink(Copy); });
	return FHandleURLResult(true, true, FString(), FString());
}

FHandleURLResult UVornicURLProtocolsManager::HandleDeviceAttributeProtocol(const FString& Link)
{
	TArray<TPair<FString, FString>> Attributes;
	FHandleURLResult Read = ReadDeviceAttributeLink(Link, Attributes);
	if (!Read.bSuccess)
	{
		return Read;
	}
	// The question lists the names, not the values: site and floor are shown as "site, floor".
	// LinkPrompt's cap applies to the joined text, so a long list is cut.
	TArray<FString> Names;
	for (const TPair<FString, FString>& Attribute : Attributes)
	{
		Names.Add(Attribute.Key);
	}
	const FString Prompt = LinkPrompt(TEXT("SetDeviceAttributesConfirm"), TEXT("Set these device attributes: {0}?"), FString::Join(Names, TEXT(", ")));
	const FString Copy = Link;
	PromptThenApply(TEXT("SetDeviceAttributes"), Prompt, [Copy]() { return ApplyDeviceAttributeLink(Copy); });
	return FHandleURLResult(true, true, FString(), FString());
}

FHandleURLResult UVornicURLProtocolsManager::HandleAddEnterprisePackageProtocol(const FString& Link)
{
	const TCHAR* Prefix = MatchLinkPrefix(Link, PackageLinkPrefixes);
	if (!Prefix)
	{
		return FHandleURLResult(false, false, TEXT("Invalid Link!"), TEXT("Unsupported link prefix."));
	}
	TArray<TPair<FString, FString>> Parameters;
	FString Path;
	// A failed decode leaves Path empty and so ends in the same error as a missing path.
	if (ReadLinkParameters(Link, Prefix, Parameters))
	{
		for (const TPair<FString, FString>& Parameter : Parameters)
		{
			if (Parameter.Key.Contains(TEXT("path"), ESearchCase::IgnoreCase))
			{
				Path = Parameter.Value;
			}
		}
	}
	if (Path.IsEmpty())
	{
		return FHandleURLResult(false, false, TEXT("Invalid Link!"), TEXT("Failed to Read Link Data"));
	}
	if (!FVornicVRPackageManager::IsEnterpriseVRPackage(Path))
	{
		return FHandleURLResult(false, false, TEXT("Error"), TEXT("InvalidEnterpriseVRPackage"));
	}
	// GetCleanFilename keeps the part after the last slash for the question, while the whole Path
	// goes to the queue.
	const FString Prompt =
		LinkPrompt(TEXT("AddEnterprisePackageConfirm"), TEXT("Add the enterprise package \"{0}\" to your library?"), FPaths::GetCleanFilename(Path));
	return PromptThenQueue(TEXT("AddEnterprisePackage"), Prompt, Path, &UVornicURLProtocolsManager::QueueEnterprisePackage);
}

// Queue points to the member that puts the work in the task queue; it runs if this manager still
// lives when the user confirms. The success returned at the end is about putting the question, not
// about the work.
FHandleURLResult UVornicURLProtocolsManager::PromptThenQueue(const FString& Title, const FString& Prompt, const FString& Path,
	bool (UVornicURLProtocolsManager::*Queue)(const FString&))
{
	TWeakObjectPtr<UVornicURLProtocolsManager> WeakThis(this);
	PromptThenApply(Title, Prompt, [WeakThis, Path, Queue]() {
		if (UVornicURLProtocolsManager* Self = WeakThis.Get())
		{
			(Self->*Queue)(Path);
		}
		// The queued tasks show their overlay and outcome.
		return FHandleURLResult(true, true, FString(), FString());
	});
	return FHandleURLResult(true, true, FString(), FString());
}

bool UVornicURLProtocolsManager::QueueEnterprisePackage(const FString& Path)
{
	UVornicGameInstance* GameInstance = GetVornicGameInstance();
	UVornicAsyncTaskManager* Queue = GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
	// A queue implies a game instance, so GameInstance needs no check of its own further down.
	if (!Queue)
	{
		UE_LOG(LogVornicURLProtocols, Warning, TEXT("Enterprise package link: no portal task queue"));
		return false;
	}
	Queue->QueueAsyncTask(new FVornicAddEnterprisePackageToPortalTask(GameInstance->GetContentManager(), GameInstance->GetUIManager(), Path, true, nullptr));
	return true;
}

// Puts three entries in the queue in this order: show the loading overlay, add the list's
// packages, then hide the overlay and report. The first and last look up the managers when they
// run, not when they are queued.
bool UVornicURLProtocolsManager::QueueEnterprisePackageList(const FString& Path)
{
	UVornicGameInstance* GameInstance = GetVornicGameInstance();
	UVornicAsyncTaskManager* Queue = GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
	if (!Queue)
	{
		UE_LOG(LogVornicURLProtocols, Warning, TEXT("Enterprise package list link: no portal task queue"));
		return false;
	}
	TWeakObjectPtr<UVornicURLProtocolsManager> WeakThis(this);
	TWeakObjectPtr<UVornicGameInstance> WeakGame(GameInstance);
	Queue->AddGenericToInQueue(TFunction<void()>([WeakThis, WeakGame]() {
		UVornicURLProtocolsManager* Self = WeakThis.Get();
		UVornicUIManager* UI = WeakGame.IsValid() ? WeakGame->GetUIManager() : nullptr;
		if (Self && UI)
		{
			// The id is kept in a member because the last entry needs it to hide this overlay.
			Self->LoadingGuid = UI->ShowLoading(TEXT("LoadingEnterprisePackages"), false);
		}
	}));
	// Shared so that the list task and the report see the same result object, which lives until
	// its last holder lets go.
	const TSharedPtr<FEnterprisePackageListAddResult> Result = MakeShared<FEnterprisePackageListAddResult>();
	Queue->QueueAsyncTask(new FVornicAddEnterprisePackageListToPortalTask(GameInstance->GetContentManager(), Queue, Path, Result));
	// Behind the list's package tasks, which the list task puts in front of the queue: the report.
	Queue->AddGenericToInQueue(TFunction<void()>([WeakThis, WeakGame, Result]() {
		UVornicURLProtocolsManager* Self = WeakThis.Get();
		UVornicUIManager* UI = WeakGame.IsValid() ? WeakGame->GetUIManager() : nullptr;
		if (!Self || !UI)
		{
			return;
		}
		UI->HideLoading(Self->LoadingGuid);
		Self->LoadingGuid.Invalidate();
		// Errors win over successes: with 2 packages added and an error text, the error box alone
		// appears. With nothing added and no error, no box appears.
		const FString Errors = FVornicAddEnterprisePackageListToPortalTask::BuildBatchErrorMessage(*Result);
		if (!Errors.IsEmpty())
		{
			UI->ShowMessage(TEXT("Error"), Errors, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"));
		}
		else if (Result->SucceededCount > 0)
		{
			UI->ShowMessage(TEXT("Success"), TEXT("SuccessModelAdd"), FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"));
		}
	}));
	return true;
}

FHandleURLResult UVornicURLProtocolsManager::HandleAddEnterprisePackageListProtocol(const FString& Link)
{
	const TCHAR* Prefix = MatchLinkPrefix(Link, ListLinkPrefixes);
	if (!Prefix)
	{
		return FHandleURLResult(false, false, TEXT("InvalidLinkTitle"), TEXT("UnsupportedLinkPrefix"));
	}
	TArray<TPair<FString, FString>> Parameters;
	if (!ReadLinkParameters(Link, Prefix, Parameters))
	{
		return FHandleURLResult(false, false, TEXT("InvalidLinkTitle"), TEXT("ReadLinkDataFailed"));
	}
	FString Path;
	for (const TPair<FString, FString>& Parameter : Parameters)
	{
		if (Parameter.Key.Contains(TEXT("path"), ESearchCase::IgnoreCase))
		{
			Path = Parameter.Value;
		}
	}
	if (Path.IsEmpty())
	{
		return FHandleURLResult(false, false, TEXT("InvalidLinkTitle"), TEXT("ReadLinkDataFailed"));
	}
	// A list from the network comes over https only (its entries decide what is downloaded).
	if (!Path.EndsWith(TEXT(".evrpackagelist"), ESearchCase::IgnoreCase)
		|| (FOnlineSubsystemVornicUtils::IsNetUrl(Path) && !LinkStartsWith(Path, TEXT("https://"))))
	{
		// Local and network lists alike need the .evrpackagelist ending, in any letter case; for a
		// local path that is the whole test.
		return FHandleURLResult(false, false, TEXT("Error"), TEXT("InvalidEnterpriseVRPackageList"));
	}
	const FString Prompt = LinkPrompt(TEXT("AddEnterprisePackageListConfirm"), TEXT("Add every package of the enterprise package list \"{0}\" to your library?"),
		FPaths::GetCleanFilename(Path));
	// Up to here the path has been judged by its form alone; work on the list waits until the user
	// has confirmed.
	return PromptThenQueue(TEXT("AddEnterprisePackageList"), Prompt, Path, &UVornicURLProtocolsManager::QueueEnterprisePackageList);
}
