/*
 * Turns the portal's launch requests into package starts and runs the dialogs that may come first:
 * runtime warning, language choice, 3D or 360 choice, connecting to a computer, and links or QR
 * codes. BindRoot wires the desktop root's events to the handlers here, while a library launch
 * goes through LaunchModel, DecideLaunch and StartPackage to the content manager. Choices that
 * must outlive a dialog are stored in members by the method that opens it and read by the handler
 * of its answer. Later replies hold the controller weakly, and those of the connect dialog also
 * carry ConnectGeneration, so an answer to a closed or restarted attempt is dropped.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"
#include "GUI/UserPortal/VornicQRLinkPrompt.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicController.h"
#include "Collab/VornicCollabManager.h"
#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "System/VornicIOSQrScanner.h"
#include "System/VornicLocalPackage.h"
#include "Tools/VornicQRDetectionComponent.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "VavuveRoVedeSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalLaunch, Log, All);

// Drops a report that repeats the last percent, leaving OutFraction untouched, so the progress row
// is redrawn only when the number changes.
bool FVornicVoiceProgressFilter::Accept(int32 Percent, float& OutFraction)
{
	if (Percent == Last)
	{
		return false;
	}
	Last = Percent;
	// Capped below 1 because the full bar is set by the command's OnSuccess alone: 45 gives 0.45,
	// while 100 gives 0.99 until success is reported. Negative values give 0.
	OutFraction = FMath::Clamp(float(Percent) / 100.f, 0.f, 0.99f);
	return true;
}

// Works from its arguments alone and starts nothing; LaunchModel acts on the result. The order of
// the cases matters, since each one returns before the next: VR shell, flat launch, AR in a mobile
// build, computer without a headset, and last a VR launch that needs the runtime check. Cases that
// do not set Outcome keep the struct's initial value.
FVornicLaunchDecision UVornicNewPortalLaunchController::DecideLaunch(const FVornicLaunchContext& Context, bool bVR)
{
	const bool bMobileOS = Context.BuildPlatform == EOSPlatform::eAndroid || Context.BuildPlatform == EOSPlatform::eIOS;
	const bool bComputer = Context.BuildPlatform == EOSPlatform::eWindows || Context.BuildPlatform == EOSPlatform::eMac
		|| Context.BuildPlatform == EOSPlatform::eLinux;
	const bool bStandalone = Context.DeviceCategory == EDeviceCategory::eStandaloneHMD;
	FVornicLaunchDecision Decision;
	if (Context.bVRShell)
	{
		// The assignments below go from general to specific and the last match wins. A standalone
		// Android headset passes through "-vr" and "-VRMobile" and ends with an Oculus switch.
		Decision.Switch = TEXT("-vr");
		if (Context.DevicePlatform == EOSPlatform::eAndroid)
		{
			Decision.Switch = TEXT("-VRMobile");
		}
		if (bStandalone)
		{
			// The condition is bVR and no PicoXR taken together. With bVR true and PicoXR present
			// the switch stays "-VROculusMobile", the same as with bVR false.
			Decision.Switch = bVR && !Context.bHardwareWithPicoXR ? TEXT("-VROculusMobile -MR") : TEXT("-VROculusMobile");
		}
		return Decision;
	}
	if (!bVR)
	{
		// Nested choice: a mobile OS gets "-Mobile", Windows gets "-Desktop", and any other
		// platform gets an empty switch, which is still a valid launch.
		Decision.Switch = bMobileOS ? TEXT("-Mobile") : Context.BuildPlatform == EOSPlatform::eWindows ? TEXT("-Desktop") : TEXT("");
		return Decision;
	}
	// Comes before the headset test, so in a mobile build a VR request becomes an AR launch and is
	// never turned down for lack of a headset.
	if (Context.bMobileBuild)
	{
		Decision.Switch = bMobileOS ? TEXT("-ARMode") : TEXT("-AR");
		return Decision;
	}
	// Limited to the three computer platforms; on others a missing headset does not stop the
	// launch here.
	if (bComputer && !Context.bHasHMD)
	{
		Decision.Outcome = EVornicLaunchOutcome::NoVRHardware;
		return Decision;
	}
	// The switch is filled in as well, because the caller still has to start the package with it
	// once the runtime question is settled.
	Decision.Outcome = EVornicLaunchOutcome::CheckRuntime;
	Decision.Switch = TEXT("-vr");
	if (Context.DevicePlatform == EOSPlatform::eAndroid)
	{
		Decision.Switch = TEXT("-VRMobile");
	}
	if (bStandalone)
	{
		Decision.Switch = TEXT("-VROculusMobile");
	}
	return Decision;
}

// True for a connected headset whose name contains "htc" in any case while the active runtime is
// not SteamVR. "HTC Vive" with runtime "Oculus" warns, with "steamvr" it does not; an empty
// runtime name counts as not SteamVR and warns.
bool UVornicNewPortalLaunchController::NeedsRuntimeWarning(const FString& VRDeviceName, bool bHasHMD, const FString& RuntimeName)
{
	return bHasHMD && VRDeviceName.Contains(TEXT("htc"), ESearchCase::IgnoreCase) && !RuntimeName.Equals(TEXT("SteamVR"), ESearchCase::IgnoreCase);
}

bool UVornicNewPortalLaunchController::IsPlainLocaleTag(const FString& Tag)
{
	// One rule for a language tag, the party's.
	return UVornicPartyManager::IsValidLanguageTag(Tag);
}

// Looks for a folder named like the tag, ignoring case, in the models directory. The folder's
// presence is what counts; its contents are not examined.
bool UVornicNewPortalLaunchController::IsVoiceModelDownloaded(const FString& Tag)
{
	if (!IsPlainLocaleTag(Tag))
	{
		return false;
	}
	TArray<FString> Folders;
	// The last two arguments ask for directories and not files. The result holds bare folder
	// names, which is why they can be compared with the tag directly.
	IFileManager::Get().FindFiles(Folders, *FPaths::Combine(UVavuveRoVedeSubsystem::GetDefaultModelsDirectory(), TEXT("*")), false, true);
	for (const FString& Folder : Folders)
	{
		if (Folder.Equals(Tag, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// Builds the text shown for a language. The label is also the key that leads back to the tag
// through FindTag, so it must be unique within Used, the map of labels already given out for the
// same list.
FString UVornicNewPortalLaunchController::LanguageLabel(const FString& Tag, const FString& Name, const TMap<FString, FString>& Used)
{
	FString Label = Name;
	// The culture's own native name is preferred; Name from the package remains when the tag is
	// empty, the culture is unknown or its native name is empty.
	const FCulturePtr Culture = Tag.IsEmpty() ? nullptr : FInternationalization::Get().GetCulture(Tag);
	if (Culture.IsValid() && !Culture->GetNativeName().IsEmpty())
	{
		Label = Culture->GetNativeName();
	}
	for (const TPair<FString, FString>& Entry : Used)
	{
		// Compared without case, as FindTag does, so two labels differing only in case cannot
		// point at the wrong tag. If "English" is taken and "en-GB" also yields "English", the
		// second becomes "English (en-GB)".
		if (Entry.Key.Equals(Label, ESearchCase::IgnoreCase))
		{
			return FString::Printf(TEXT("%s (%s)"), *Label, *Tag);
		}
	}
	return Label;
}

// Reverse of LanguageLabel: from the label the user picked back to the tag. An unknown label gives
// an empty string, which callers must accept as "no language".
FString UVornicNewPortalLaunchController::FindTag(const TMap<FString, FString>& Tags, const FString& Label)
{
	for (const TPair<FString, FString>& Entry : Tags)
	{
		if (Entry.Key.Equals(Label, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	return FString();
}

// Connects one root to this controller. Every call adds the handlers again, so a given root should
// be bound once; binding it twice would run each handler twice.
void UVornicNewPortalLaunchController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	Root->OnLaunchStart.AddUObject(this, &UVornicNewPortalLaunchController::HandleLaunchStart);
	Root->OnLaunchEvent.AddUObject(this, &UVornicNewPortalLaunchController::HandleLaunchEvent);
	Root->OnLaunchUrl.AddUObject(this, &UVornicNewPortalLaunchController::HandleLaunchUrl);
	// AddUObject bindings watch the controller's lifetime themselves, but plain lambdas do not, so
	// each lambda below holds a weak pointer and checks it before use.
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	Root->OnScanQrRequested.AddLambda([WeakThis]()
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			Self->HandleScanQr();
		}
	});
	Root->OnConnectComputerRequested.AddLambda([WeakThis]()
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			// With an empty address the dialog just opens for typing; no connection is tried.
			Self->ShowLocalPackage(FString(), false);
		}
	});
	Root->OnConnectLocalPackage.AddUObject(this, &UVornicNewPortalLaunchController::ConnectLocalPackage);
	Root->OnLocalPackagePin.AddUObject(this, &UVornicNewPortalLaunchController::HandleLocalPackagePin);
	Root->OnOpenLocalPackageWithCopy.AddLambda([WeakThis]()
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			Self->OpenLocalPackage(true);
		}
	});
	Root->OnOpenLocalPackageWithoutCopy.AddLambda([WeakThis]()
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			Self->OpenLocalPackage(false);
		}
	});
	Root->OnConnectClosed.AddLambda([WeakThis]()
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			// Closing the dialog makes every reply still on its way stale, because
			// LiveConnectModal compares its number with this one.
			++Self->ConnectGeneration;
		}
	});
	Root->SetQrScanAvailable(IsQrScanSupported());
	// The link launcher offers a scan only while this device can scan: asked again at each opening.
	Root->OnUrlLauncherOpened.AddLambda([WeakThis]()
	{
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		// Asks for the current root when the launcher opens instead of capturing the one being
		// bound, which may have been replaced by then.
		if (UVornicNewPortalDesktopRoot* Shown = Self ? Self->GetRoot() : nullptr)
		{
			Shown->SetQrScanAvailable(IsQrScanSupported());
		}
	});
}

// Gate for each late reply of the connect dialog: gives the modal only while it is open and the
// caller's number is still current. A request sent as number 4 gets null once the dialog was
// closed, which moved the counter to 5, even if the dialog is open again.
UVornicNewPortalDesktopConnectModal* UVornicNewPortalLaunchController::LiveConnectModal(int32 Generation) const
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicNewPortalDesktopConnectModal* Modal = Root ? Root->ConnectModal : nullptr;
	return Modal && Modal->IsOpen() && Generation == ConnectGeneration ? Modal : nullptr;
}

FString UVornicNewPortalLaunchController::WrongPinMessage(int32 TriesLeft)
{
	if (TriesLeft == 1)
	{
		return VornicNewPortalLoc(TEXT("ConnectPinWrongLast"), TEXT("Wrong PIN. 1 try left before this device is blocked."));
	}
	// Zero or a negative count gives the plain text, with no number in it. Higher counts fill the
	// placeholder, so 3 reads "Wrong PIN. 3 tries left."
	if (TriesLeft <= 0)
	{
		return VornicNewPortalLoc(TEXT("ConnectPinWrongPlain"), TEXT("Wrong PIN."));
	}
	return VornicNewPortalLoc(TEXT("ConnectPinWrong"), TEXT("Wrong PIN. {0} tries left.")).Replace(TEXT("{0}"), *FString::FromInt(TriesLeft));
}

// Opens the connect dialog, optionally with an address already filled in, and can start connecting
// at once. An empty address never connects, whatever bConnectNow says.
void UVornicNewPortalLaunchController::ShowLocalPackage(const FString& Address, bool bConnectNow)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root || !Root->ConnectModal)
	{
		return;
	}
	// Raised before opening, so replies from an earlier opening cannot write into this one.
	++ConnectGeneration;
	Root->SetQrScanAvailable(IsQrScanSupported());
	Root->ConnectModal->Open(VornicLocalPackage::NetworkPrefix(), Address, VornicLocalPackage::LoadLastAddress());
	if (bConnectNow && !Address.IsEmpty())
	{
		ConnectLocalPackage(Address);
	}
}

// Checks the address, asks the computer what it shares and moves the dialog to the page that fits
// the answer: PIN, found, unreachable, blocked or error. On success it fills CurrentLocalPackage,
// which the PIN, found and open steps rely on.
void UVornicNewPortalLaunchController::ConnectLocalPackage(const FString& Address)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicNewPortalDesktopConnectModal* Modal = Root ? Root->ConnectModal : nullptr;
	if (!Modal)
	{
		return;
	}
	const UVornicCollabManager* Collab = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicCollabManager>() : nullptr;
	// Connecting is refused while in a collaboration lobby, before the address is parsed or any
	// request is sent.
	if (Collab && Collab->IsInLobby())
	{
		Modal->ShowError(VornicNewPortalLoc(TEXT("ConnectFailedTitle"), TEXT("Can't connect")),
			VornicNewPortalLoc(TEXT("LocalPackageInLobby"), TEXT("Leave the collaboration room first.")));
		return;
	}
	FString Parsed;
	if (!VornicLocalPackage::ParseAddress(Address, Parsed))
	{
		// Goes back to the entry page with the text as typed, so the user can correct it instead
		// of starting over.
		Modal->ShowConnect(Address,
			VornicNewPortalLoc(TEXT("LocalPackageBadAddress"), TEXT("Enter the address Vornic Tessary shows, for example 192.168.0.151:8080.")));
		return;
	}
	// Each attempt takes a new number, so when the user connects again before the first answer
	// comes, only the latest attempt may change the dialog.
	const int32 Generation = ++ConnectGeneration;
	Modal->ShowConnecting(Parsed);
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	VornicLocalPackage::FetchInfo(Parsed, [WeakThis, Generation, Parsed](EVornicLocalShareResult Result, const FVornicLocalPackageInfo& Info, const FString& Message)
	{
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		UVornicNewPortalDesktopConnectModal* Live = Self ? Self->LiveConnectModal(Generation) : nullptr;
		if (!Live)
		{
			return;
		}
		switch (Result)
		{
		case EVornicLocalShareResult::Ok:
			VornicLocalPackage::SaveLastAddress(Info.Address);
			// Must be set before either page below: ShowLocalPackageFound and
			// HandleLocalPackagePin read the package from this member, not from an argument.
			Self->CurrentLocalPackage = Info;
			// The PIN page is skipped when a PIN for this address is already held.
			if (Info.bRequiresPin && !VornicLocalPackage::HasPin(Info.Address))
			{
				Live->ShowPin(Info.GetComputerName(), FString());
			}
			else
			{
				Self->ShowLocalPackageFound(Generation);
			}
			break;
		case EVornicLocalShareResult::Unreachable:
			Live->ShowUnreachable(Parsed, VornicLocalPackage::WifiName());
			break;
		case EVornicLocalShareResult::Blocked:
			Live->ShowBlocked(Info.GetComputerName());
			break;
		default:
			Live->ShowError(VornicNewPortalLoc(TEXT("ConnectFailedTitle"), TEXT("Can't connect")), Message);
			break;
		}
	});
}

// Checks a typed PIN against the computer found by ConnectLocalPackage. A wrong PIN shows the PIN
// page again with the tries left; a right one goes on to the found page.
void UVornicNewPortalLaunchController::HandleLocalPackagePin(const FString& Pin)
{
	// Taken without raising it: the PIN check belongs to the attempt already running, and a close
	// or a new connection still makes its answer stale.
	const int32 Generation = ConnectGeneration;
	// Copied by value into the reply, so its pages name the computer that was asked even if the
	// member changes meanwhile.
	const FVornicLocalPackageInfo Package = CurrentLocalPackage;
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	VornicLocalPackage::CheckPin(Package.Address, Pin, [WeakThis, Generation, Package](EVornicLocalShareResult Result, int32 TriesLeft)
	{
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		UVornicNewPortalDesktopConnectModal* Live = Self ? Self->LiveConnectModal(Generation) : nullptr;
		if (!Live)
		{
			return;
		}
		switch (Result)
		{
		case EVornicLocalShareResult::Ok:
			Self->ShowLocalPackageFound(Generation);
			break;
		case EVornicLocalShareResult::Unreachable:
			Live->ShowUnreachable(Package.Address, VornicLocalPackage::WifiName());
			break;
		case EVornicLocalShareResult::WrongPin:
			Live->ShowPin(Package.GetComputerName(), WrongPinMessage(TriesLeft));
			break;
		case EVornicLocalShareResult::Blocked:
			Live->ShowBlocked(Package.GetComputerName());
			break;
		default:
			Live->ShowError(VornicNewPortalLoc(TEXT("ConnectFailedTitle"), TEXT("Can't connect")),
				VornicNewPortalLoc(TEXT("LocalPackageNotTessary"), TEXT("{0} answered, but it is not Vornic Tessary sharing an experience."))
					.Replace(TEXT("{0}"), *Package.Address));
			break;
		}
	});
}

// Fills the found page at once from CurrentLocalPackage and lets the picture follow, so a slow or
// failed thumbnail does not hold the page back.
void UVornicNewPortalLaunchController::ShowLocalPackageFound(int32 Generation)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicNewPortalDesktopConnectModal* Modal = Root ? Root->ConnectModal : nullptr;
	if (!Modal)
	{
		return;
	}
	const FVornicLocalPackageInfo& Package = CurrentLocalPackage;
	Modal->ShowFound(Package.GetComputerName(), Package.Title, Package.Publisher, Package.GetSizeMB(), Package.bKeep);
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	VornicLocalPackage::FetchThumbnail(Package, [WeakThis, Generation](UTexture2D* Texture)
	{
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		// A null texture is handled like a stale reply: the page stays without a picture.
		UVornicNewPortalDesktopConnectModal* Live = Self && Texture ? Self->LiveConnectModal(Generation) : nullptr;
		// A picture that comes after the user left the found page is not shown.
		if (Live && Live->GetPage() == EVornicConnectPage::Found)
		{
			Live->SetThumbnail(Texture);
		}
	});
}

// Last step of the connect dialog: opens CurrentLocalPackage, with or without keeping a copy.
void UVornicNewPortalLaunchController::OpenLocalPackage(bool bKeepCopy)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicNewPortalDesktopConnectModal* Modal = Root ? Root->ConnectModal : nullptr;
	if (!Modal)
	{
		return;
	}
	// A local copy, taken before Close, so nothing that closing sets off can change which package
	// is opened.
	const FVornicLocalPackageInfo Package = CurrentLocalPackage;
	// Space matters only when a copy is both wanted and allowed by the package; other openings go
	// straight on.
	if (bKeepCopy && Package.bKeep)
	{
		int64 NeededMB = 0;
		int64 FreeMB = 0;
		if (!VornicLocalPackage::HasSpace(Package, NeededMB, FreeMB))
		{
			// Returns with the dialog still open on the storage page, so nothing has been opened
			// yet and the user can choose again.
			Modal->ShowStorage(Package.Title, NeededMB, FreeMB);
			return;
		}
	}
	Modal->Close();
	VornicLocalPackage::Open(GetGameInstance(), Package, bKeepCopy);
}

// Takes the device description from the first local player's controller when there is one,
// otherwise from the hardware manager, and default data when neither exists.
FDeviceData UVornicNewPortalLaunchController::CurrentDevice() const
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	FDeviceData Device = Hardware ? Hardware->GetDeviceData() : FDeviceData();
	const UGameInstance* GameInstance = GetGameInstance();
	if (const AVornicController* Player = GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController()) : nullptr)
	{
		Device = Player->GetDeviceData();
	}
	return Device;
}

// Gathers the facts DecideLaunch needs at the moment of launch, so the decision itself reads no
// global state.
FVornicLaunchContext UVornicNewPortalLaunchController::CurrentContext() const
{
	FVornicLaunchContext Context;
	Context.bVRShell = FVornicNewPortalStyle::IsVRShell();
	Context.bMobileBuild = FVornicNewPortalStyle::IsMobilePlatform();
	Context.BuildPlatform = FVornicHardwareManager::IsWindows() ? EOSPlatform::eWindows
		: FVornicHardwareManager::IsMacOS()						? EOSPlatform::eMac
																: EOSPlatform::eLinux;
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const FDeviceData Device = CurrentDevice();
	Context.DevicePlatform = Device.Platform;
	Context.DeviceCategory = Device.DeviceCategory;
	// This and the headset flag come from the hardware manager directly, even when Device holds
	// the player's description. Without a manager both are false.
	Context.bHardwareWithPicoXR = Hardware && Hardware->GetDeviceData().bWithPicoXR;
	Context.bHasHMD = Hardware && Hardware->HasHMD();
	return Context;
}

// Starts a library item. In a lobby, or when the library has no package for the item's Guid, it
// returns without a message.
void UVornicNewPortalLaunchController::LaunchModel(const FVornicNewPortalItemData& Item, bool bVR)
{
	const UVornicCollabManager* Collab = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicCollabManager>() : nullptr;
	if (Collab && Collab->IsInLobby())
	{
		return;
	}
	UVornicNewPortalSubController* Library = Owner ? Owner->LibraryController : nullptr;
	// The item carries display data; starting needs the full package metadata, which is looked up
	// by Guid.
	TSharedPtr<FVRPackageMetaData> Meta = Library ? Library->FindPackage(Item.Guid) : nullptr;
	if (!Meta.IsValid())
	{
		return;
	}
	const FVornicLaunchDecision Decision = DecideLaunch(CurrentContext(), bVR);
	switch (Decision.Outcome)
	{
	case EVornicLaunchOutcome::Start:
		StartPackage(Meta, Decision.Switch);
		break;
	case EVornicLaunchOutcome::NoVRHardware:
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(TEXT("NoVRHardware")), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")),
				EVornicNewPortalConfirmTone::Danger, nullptr, TEXT("rectangle-goggles"));
		}
		break;
	case EVornicLaunchOutcome::CheckRuntime:
	{
		// The headset's name is the device description's; whether one is present is the hardware manager's.
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		FDeviceData Device = CurrentDevice();
		Device.bHasHMD = Hardware && Hardware->HasHMD();
		StartOrWarn(Meta, Decision.Switch, Device);
		break;
	}
	}
}

// Starts the package at once, or shows the SteamVR notice first and starts it from the OK button.
// A start therefore may happen after this method has returned.
void UVornicNewPortalLaunchController::StartOrWarn(TSharedPtr<FVRPackageMetaData> Meta, const FString& Switch, const FDeviceData& Device)
{
	if (!NeedsRuntimeWarning(Device.VRDeviceName, Device.bHasHMD, FVornicHardwareManager::GetActiveVRRuntime()))
	{
		StartPackage(Meta, Switch);
		return;
	}
	FRunSettings Settings;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	const bool bHasRow = Database && Database->IsDBInitialized() && Database->Get_Settings(Settings);
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	// A non-zero show_steam_warning means the notice was dismissed for good, so the package starts
	// directly. Without a readable settings row the notice is shown; without a root there is
	// nowhere to show it and the launch goes ahead.
	if ((bHasRow && Settings.show_steam_warning != 0) || !Root)
	{
		StartPackage(Meta, Switch);
		return;
	}
	const FString Body = VornicNewPortalLoc(TEXT("SteamVRRuntimeWarning"),
		TEXT("When using HTC Vive in PC-VR mode, make sure SteamVR is set as the OpenXR runtime.\n1. Open the SteamVR menu, then select Settings.\n2. From the left panel select OpenXR, then click \"Set SteamVR as OpenXR Runtime\"."));
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	// The callback holds Meta by shared pointer, so the metadata stays alive for as long as the
	// dialog is open.
	Root->ShowInfo(TEXT("SteamVR"), Body, VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), EVornicNewPortalConfirmTone::Primary, [WeakThis, Meta, Switch]()
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			Self->StartPackage(Meta, Switch);
		}
	}, TEXT("triangle-alert"));
	Root->SetConfirmationDontShowAgain([](bool bDontShow)
	{
		if (FVornicDatabaseManager* Db = bDontShow ? FVornicDatabaseManager::Get() : nullptr)
		{
			// Stores the non-zero value that the check above reads as "do not show". When the
			// callback gets false nothing is written, and the notice comes back at the next
			// launch.
			Db->UpdateSettings(TEXT("1"), TEXT("show_steam_warning"));
		}
	});
}

void UVornicNewPortalLaunchController::StartPackage(TSharedPtr<FVRPackageMetaData> Meta, const FString& Arguments)
{
	UVornicContentManager* Content = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr;
	if (!Meta.IsValid())
	{
		return;
	}
	UVornicNewPortalSubController* Library = Owner ? Owner->LibraryController : nullptr;
	// The version picked in the library, if any. An empty one turns off the version flag passed
	// below, so flag and version always agree.
	const FString Version = Library ? Library->SelectedVersionGuid(Meta->Guid) : FString();
	if (Content)
	{
		Content->StartVRPackage(Meta, Arguments, !Version.IsEmpty(), Version, FString(), FString(), FString());
	}
}

// Opens the language dialog and keeps the start's arguments in the Pending members until
// HandleLaunchStart uses them. The package is not started here.
void UVornicNewPortalLaunchController::ShowLaunchLanguages(const FString& Guid, const FString& Arguments, bool bFlag, const FString& LessonGuid,
	TSharedPtr<FVRPackageMetaData> Meta)
{
	if (!Meta.IsValid() || !Owner)
	{
		return;
	}
	if (!Owner->IsPortalVisible())
	{
		Owner->ShowPortal();
	}
	// Fetched after ShowPortal, so that a root which showing the portal brings up is the one used.
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	PendingLanguageGuid = Guid;
	PendingLanguageArguments = Arguments;
	bPendingLanguageFlag = bFlag;
	PendingLanguageLessonGuid = LessonGuid;
	// Cleared for every package, otherwise a label left from the previous one could lead to a
	// language this package does not offer.
	VoiceLanguageTags.Reset();
	WrittenLanguageTags.Reset();

	FVornicNewPortalLaunchLanguages Lists;
	// A guest in someone else's room gets no choice.
	if (UVornicCollabSceneSession::IsRoomHostOrSolo(GetGameInstance()))
	{
		// For guests both loops are skipped: the lists and maps stay empty, and any label later
		// resolves to an empty tag.
		for (const TPair<FString, FString>& Entry : Meta->TranslationLanguages)
		{
			// The label is made before it is added to the map, so it is compared with the earlier
			// entries only. Label and locale are appended together, which keeps the two arrays
			// matched by index.
			const FString Label = LanguageLabel(Entry.Key, Entry.Value, WrittenLanguageTags);
			Lists.WrittenLanguages.Add(Label);
			Lists.WrittenLocales.Add(Entry.Key);
			WrittenLanguageTags.Add(Label, Entry.Key);
		}
		for (const TPair<FString, FString>& Entry : Meta->Languages)
		{
			// Voice labels are kept unique in their own map, so a language offered both as text
			// and as voice gets no suffix for that reason.
			const FString Label = LanguageLabel(Entry.Key, Entry.Value, VoiceLanguageTags);
			Lists.VoiceLanguages.Add(Label);
			Lists.VoiceLocales.Add(Entry.Key);
			VoiceLanguageTags.Add(Label, Entry.Key);
			if (IsVoiceModelDownloaded(Entry.Key))
			{
				Lists.DownloadedVoiceLanguages.Add(Label);
			}
		}
	}
	UVornicNewPortalSubController* Library = Owner->LibraryController;
	const FVornicNewPortalItemData Item = Library ? Library->ConvertPackage(Meta) : FVornicNewPortalItemData();
	Root->OpenLaunchLanguages(Item, EVornicNewPortalItemAction::LaunchPrimary, Lists);
}

// Answers the language dialog. The package comes from the Pending members set by
// ShowLaunchLanguages; the item and action passed in are ignored.
void UVornicNewPortalLaunchController::HandleLaunchStart(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action,
	const FString& WrittenLabel, const FString& VoiceLabel)
{
	(void)Item;
	(void)Action;
	// One start per language choice: a second press of start (or a stale modal) starts nothing.
	const FString Guid = MoveTemp(PendingLanguageGuid);
	const FString Arguments = MoveTemp(PendingLanguageArguments);
	const FString LessonGuid = MoveTemp(PendingLanguageLessonGuid);
	const bool bFlag = bPendingLanguageFlag;
	// All pending values are cleared before the content manager is called, so a new choice stored
	// during that call would not be wiped afterwards.
	PendingLanguageGuid.Reset();
	PendingLanguageArguments.Reset();
	PendingLanguageLessonGuid.Reset();
	bPendingLanguageFlag = false;
	// An empty Guid is the sign that no language choice is waiting.
	if (Guid.IsEmpty())
	{
		return;
	}
	if (UVornicContentManager* Content = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr)
	{
		// The dialog hands back labels, so each is turned into a tag through its own map. A label
		// not found there is passed on as an empty tag.
		Content->StartMultiResourcePackage(Guid, TEXT("vrsim"), Arguments, bFlag, FindTag(VoiceLanguageTags, VoiceLabel), FindTag(WrittenLanguageTags, WrittenLabel),
			LessonGuid);
	}
}

// Builds a download command whose three callbacks drive one progress row. They fetch the root anew
// each time, since a download can outlast the dialog or the root that started it.
TSharedPtr<FProcessVoiceModelCommand> UVornicNewPortalLaunchController::MakeVoiceModelCommand(const FString& Tag, const FString& DownloadKey)
{
	// The modal's progress rows are keyed by item and language ("item|language"), so a download
	// still running for another item never shows on this item's row of the same language.
	TSharedPtr<FProcessVoiceModelCommand> Command = MakeShared<FProcessVoiceModelCommand>();
	Command->LanguageCode = Tag;
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	// Shared, not captured by value, so the last percent persists from call to call and across
	// copies of the delegate. Each command has its own, so downloads do not affect one another.
	TSharedRef<FVornicVoiceProgressFilter> Filter = MakeShared<FVornicVoiceProgressFilter>();
	Command->OnProgress.BindLambda([WeakThis, DownloadKey, Filter](int32 Percent)
	{
		float Fraction = 0.f;
		if (!Filter->Accept(Percent, Fraction))
		{
			return;
		}
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		if (UVornicNewPortalDesktopRoot* Root = Self ? Self->GetRoot() : nullptr)
		{
			Root->SetLaunchVoiceProgress(DownloadKey, Fraction);
		}
	});
	Command->OnError.BindLambda([WeakThis, DownloadKey](const FString& Message)
	{
		(void)Message;
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		if (UVornicNewPortalDesktopRoot* Root = Self ? Self->GetRoot() : nullptr)
		{
			// Removes the row's progress on failure, so it does not stay stuck at the last
			// percent.
			Root->ClearLaunchVoiceProgress(DownloadKey);
		}
	});
	Command->OnSuccess.BindLambda([WeakThis, DownloadKey, Tag](const FString& Result)
	{
		(void)Result;
		UVornicNewPortalLaunchController* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		// The speech subsystem learns of the new locale before and apart from the row update, so
		// the language becomes available even when no root is left to show it.
		if (UVavuveRoVedeSubsystem* Speech = Self->GetGameInstance() ? Self->GetGameInstance()->GetSubsystem<UVavuveRoVedeSubsystem>() : nullptr)
		{
			Speech->AddAvailableLocales(FName(*Tag));
		}
		if (UVornicNewPortalDesktopRoot* Root = Self->GetRoot())
		{
			// The one place that reports a full bar, as the progress filter stops at 0.99.
			Root->SetLaunchVoiceProgress(DownloadKey, 1.f);
		}
	});
	return Command;
}

// Handles the voice download request from the dialog; events with other names are ignored. Names
// are compared as FName, which ignores case.
void UVornicNewPortalLaunchController::HandleLaunchEvent(const FString& Name, const FString& Payload)
{
	if (FName(*Name) != FName(TEXT("Launch.DownloadVoice")))
	{
		return;
	}
	FString Label = Payload;
	int32 Bar = INDEX_NONE;
	// The payload is split at its first bar: "42|Deutsch" has it at index 2, so the label is what
	// starts at index 3, "Deutsch". Without a bar the whole payload is the label.
	if (Payload.FindChar(TEXT('|'), Bar))
	{
		Label = Payload.Mid(Bar + 1);
	}
	const FString Tag = FindTag(VoiceLanguageTags, Label);
	// Only a tag in locale shape names a models folder.
	if (Tag.IsEmpty() || !IsPlainLocaleTag(Tag))
	{
		// A label that matches no offered language is dropped silently; a known one with a badly
		// formed tag is logged, without writing the tag itself.
		if (!Tag.IsEmpty())
		{
			UE_LOG(LogVornicPortalLaunch, Warning, TEXT("A voice language tag that is not a locale tag was refused"));
		}
		return;
	}
	// The whole payload is the download key, not just the label, so progress reaches the row that
	// asked for it.
	FVornicVRPackageManager::Get().DownloadVoiceCommandModel(MakeVoiceModelCommand(Tag, Payload));
}

// Stores the start's arguments and opens the 3D or 360 picker; HandleResourcePicked does the
// start. A second call before a pick replaces the stored arguments.
void UVornicNewPortalLaunchController::ShowResourceSelect(const FString& Guid, const FString& FirstArgument, bool bFlag, const FString& LessonGuid)
{
	ResourceGuid = Guid;
	ResourceArgument = FirstArgument;
	bResourceFlag = bFlag;
	ResourceLessonGuid = LessonGuid;
	// The picker is made once and reused, and its events are bound in this block only, so
	// reopening it does not make one pick start the package several times.
	if (!ModeSelectScreen)
	{
		UGameInstance* GameInstance = GetGameInstance();
		ModeSelectScreen = GameInstance ? CreateWidget<UVornicNewPortalDesktopModeSelect>(GameInstance, UVornicNewPortalDesktopModeSelect::StaticClass()) : nullptr;
		if (!ModeSelectScreen)
		{
			// Without a game instance or widget no picker opens. The member stays null, so the
			// next call tries again.
			return;
		}
		ModeSelectScreen->bViewportScaled = !FVornicNewPortalStyle::IsVRShell();
		ModeSelectScreen->OnOptionPicked.AddUObject(this, &UVornicNewPortalLaunchController::HandleResourcePicked);
		// The handler is stored in the picker's own event, so it refers back to the picker weakly.
		TWeakObjectPtr<UVornicNewPortalDesktopModeSelect> WeakPicker(ModeSelectScreen);
		ModeSelectScreen->OnCancelled.AddLambda([WeakPicker]()
		{
			if (UVornicNewPortalDesktopModeSelect* Picker = WeakPicker.Get())
			{
				Picker->Close();
			}
		});
	}
	if (!ModeSelectScreen->IsInViewport())
	{
		// The argument is the viewport Z-order; a higher value is drawn above widgets with a lower
		// one.
		ModeSelectScreen->AddToViewport(300);
	}
	ModeSelectScreen->Open(EVornicNewPortalModeSelectKind::ThreeDOr360);
}

void UVornicNewPortalLaunchController::HandleResourcePicked(bool bVrsim)
{
	if (UVornicContentManager* Content = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr)
	{
		// The pick decides the resource kind, "vrsim" or "360sim". The two language arguments stay
		// empty because this path has no language dialog.
		Content->StartMultiResourcePackage(ResourceGuid, bVrsim ? TEXT("vrsim") : TEXT("360sim"), ResourceArgument, bResourceFlag, FString(), FString(),
			ResourceLessonGuid);
	}
}

// --- Links and QR codes ---

void UVornicNewPortalLaunchController::HandleLaunchUrl(const FString& Link)
{
	// Opens a typed or scanned link. It needs both a root for messages and the link manager; if
	// either is missing nothing happens.
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicURLProtocolsManager* Links = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>() : nullptr;
	if (!Root || !Links)
	{
		return;
	}
	const FString Trimmed = Link.TrimStartAndEnd();
	const FString Ok = VornicNewPortalLoc(TEXT("OK"), TEXT("OK"));
	// Unsupported links stop here with a message and never reach HandleURL.
	if (!UVornicURLProtocolsManager::IsLinkSupported(Trimmed))
	{
		Root->ShowInfo(VornicNewPortalLoc(TEXT("NotSupportedLink"), TEXT("Not supported link")),
			VornicNewPortalLoc(TEXT("TheLinkYouVeEnteredIsNotSupportedByVornicItShoul"),
				TEXT("The link you've entered is not supported by Vornic. It should point to a valid package or invitation.")),
			Ok, EVornicNewPortalConfirmTone::Danger, nullptr, TEXT("triangle-alert"));
		return;
	}
	const FHandleURLResult Result = Links->HandleURL(Trimmed);
	// The handling may have replaced the root (a sign-in, a rebuild).
	Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// The result's texts are message keys or finished texts.
	if (Result.bSuccess)
	{
		// A handled link can still carry a notice, shown only when both title and message are
		// given; one without the other is left out.
		if (!Result.Title.IsEmpty() && !Result.Message.IsEmpty())
		{
			Root->ShowInfo(LocalizedMessage(Result.Title), LocalizedMessage(Result.Message), Ok, EVornicNewPortalConfirmTone::Danger, nullptr,
				TEXT("triangle-alert"));
		}
		return;
	}
	// A failure is always shown. Title and message fall back separately, so a result with just a
	// title keeps it and gets the general message.
	Root->ShowInfo(Result.Title.IsEmpty() ? VornicNewPortalLoc(TEXT("ErrorHandlingLink"), TEXT("Error handling link")) : LocalizedMessage(Result.Title),
		Result.Message.IsEmpty() ? VornicNewPortalLoc(TEXT("ErrorHandlingLinkMessage"), TEXT("An error occurred while handling the link. Please try again."))
								 : LocalizedMessage(Result.Message),
		Ok, EVornicNewPortalConfirmTone::Danger, nullptr, TEXT("triangle-alert"));
}

bool UVornicNewPortalLaunchController::IsQrScanSupported()
{
	// Either scanner is enough; HandleScanQr then chooses between them.
	return UVornicQRDetectionComponent::IsPhoneScanner() || VornicIOSQrScanner::IsSupported();
}

void UVornicNewPortalLaunchController::HandleScanQr()
{
	const UVornicNewPortalDesktopRoot* Root = GetRoot();
	// Remembers for the whole scan whether only a computer address is accepted. This holds when
	// the requester is 1; with no root any supported link is accepted.
	bQrLocalPackageOnly = Root && Root->QrScanRequester == 1;
	// The iOS scanner has priority; otherwise the player's controller does the scan and is given
	// the same restriction.
	if (VornicIOSQrScanner::IsSupported())
	{
		StartIOSQrScan();
		return;
	}
	const UGameInstance* GameInstance = GetGameInstance();
	if (AVornicController* Player = GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController()) : nullptr)
	{
		Player->ActivateQRDetection(true, false, bQrLocalPackageOnly);
	}
}

// Opens the iOS scanner with its texts already localized. The hint follows bQrLocalPackageOnly, so
// that flag must be set before this call.
void UVornicNewPortalLaunchController::StartIOSQrScan()
{
	FVornicIOSQrScannerTexts Texts;
	Texts.Title = VornicNewPortalLoc(TEXT("ScanQRCode"), TEXT("Scan QR code"));
	Texts.Hint = bQrLocalPackageOnly ? VornicNewPortalLoc(TEXT("QrScanHint"), TEXT("Point your device at the QR code shown in Vornic Tessary."))
									 : VornicNewPortalLoc(TEXT("QrScanHintAnyLink"), TEXT("Point the camera at a Vornic QR code."));
	Texts.NoCamera = VornicNewPortalLoc(TEXT("QrScanNoCamera"),
		TEXT("Vornic VR Viewer needs the camera to scan. Allow it in the phone's settings, or type the address instead."));
	Texts.Cancel = VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel"));
	Texts.Accept = VornicNewPortalLoc(TEXT("Accept"), TEXT("Accept"));
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	VornicIOSQrScanner::Open(Texts, [WeakThis](const FString& Text)
	{
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			Self->HandleIOSQrText(Text);
		}
	}, []() {});
}

// Makes the question shown before a scanned link is opened. Known kinds of link use the shared
// prompt; the rest get a general one naming the part between scheme and path.
FString UVornicNewPortalLaunchController::DescribeScannedLink(const FString& Link, bool& bOutComputer)
{
	FString Address;
	// True only when the link both has the local package form and holds an address that can be
	// parsed. Parsing is not tried for other links.
	bOutComputer = VornicLocalPackage::IsLocalPackageLink(Link) && VornicLocalPackage::ParseAddress(Link, Address);
	if (bOutComputer || UVornicURLProtocolsManager::GetLinkType(Link) != EVornicLinkType::Unknown)
	{
		// The same words as the camera screen's: the link's kind and where it leads.
		return VornicQRLinkPrompt::PromptFor(Link);
	}
	// The prompt names where the link leads, so a code cannot pass itself off as another.
	FString Target = Link;
	int32 Scheme = Target.Find(TEXT("://"));
	if (Scheme != INDEX_NONE)
	{
		// Skips the three characters of the separator along with the scheme, leaving the target at
		// the front.
		Target.RightChopInline(Scheme + 3);
	}
	int32 End = INDEX_NONE;
	for (const TCHAR Stop : {TEXT('/'), TEXT('?'), TEXT('#')})
	{
		int32 At = INDEX_NONE;
		// Keeps the earliest of the three stop characters, whatever order they are tried in. For
		// "host?x/y" the slash sets End to 6, then the question mark lowers it to 4, leaving
		// "host".
		if (Target.FindChar(Stop, At) && (End == INDEX_NONE || At < End))
		{
			End = At;
		}
	}
	if (End != INDEX_NONE)
	{
		Target.LeftInline(End);
	}
	// Cut to 80 characters so a very long target still fits the prompt.
	return VornicNewPortalLoc(TEXT("QrLinkFoundAt"), TEXT("Vornic link found ({0}). Press Accept to open it.")).Replace(TEXT("{0}"), *Target.Left(80));
}

// Judges each text the iOS scanner reads. A refused code only changes the status line and leaves
// the scanner open, so the user can point at another one.
void UVornicNewPortalLaunchController::HandleIOSQrText(const FString& Text)
{
	const FString Trimmed = Text.TrimStartAndEnd();
	if (bQrLocalPackageOnly && !VornicLocalPackage::IsLocalPackageLink(Trimmed))
	{
		VornicIOSQrScanner::SetStatus(VornicNewPortalLoc(TEXT("QrScanNotLocalPackage"),
										  TEXT("This QR code is not a computer address. Scan the QR code shown in Vornic Tessary.")),
			true);
		return;
	}
	const UVornicURLProtocolsManager* Links = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>() : nullptr;
	// A missing link manager is treated like an unsupported link, since nothing could open it.
	if (!Links || !UVornicURLProtocolsManager::IsLinkSupported(Trimmed))
	{
		VornicIOSQrScanner::SetStatus(VornicNewPortalLoc(TEXT("QrScanNotVornic"),
										  TEXT("This QR code is not a Vornic link. Point the camera at the code Vornic Tessary shows.")),
			true);
		return;
	}
	bool bComputer = false;
	const FString Prompt = DescribeScannedLink(Trimmed, bComputer);
	TWeakObjectPtr<UVornicNewPortalLaunchController> WeakThis(this);
	// Nothing is opened until the user accepts. The callback holds the same trimmed text that was
	// checked and described, so what is opened is what the prompt was made from.
	VornicIOSQrScanner::ShowAccept(Prompt, [WeakThis, Trimmed]()
	{
		// The scanner is closed first and in any case, even if the controller is gone by then.
		VornicIOSQrScanner::Close();
		if (UVornicNewPortalLaunchController* Self = WeakThis.Get())
		{
			Self->HandleLaunchUrl(Trimmed);
		}
	});
}
