/*
 * Moves settings between the portal's window and the places that keep them: the local database,
 * the user-settings ini, the engine and the device service. Apply...ToRoot methods read a store
 * and push rows to the root widget, and the Handle... methods write back what the user applied.
 * What was last pushed or applied is remembered, so a later apply can tell a user's change or
 * deletion from one made elsewhere. OnInit and Shutdown pair the subscriptions; BindRoot connects
 * a root. Requests to the device service finish later, through callbacks that hold the controller
 * weakly.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalSettingsController.h"

#include "Async/Async.h"
#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Managers/VornicDatabaseEvents.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRBranding.h"
#include "Misc/ConfigCacheIni.h"
#include "Templates/UnrealTemplate.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Stereo/VornicStereoCamera.h"
#include "Stereo/VornicStereoscopicMode.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstance.h"
#include "VornicVoiceManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalSettings, Log, All);

namespace VornicNewPortalSettingsControllerImpl
{
	const TCHAR* const PortalSection = TEXT("VornicNewPortal");
	// The frame-rate cap of the desktop portal while its settings are applied.
	const TCHAR* const PortalFrameCap = TEXT("20");

	// A null game instance gives null, which callers treat as device graphics being unavailable.
	UVornicDeviceGraphics* FindDeviceGraphics(const UGameInstance* GameInstance)
	{
		return GameInstance ? GameInstance->GetSubsystem<UVornicDeviceGraphics>() : nullptr;
	}

	// The subsystem's level in use: the chosen one, else the one measured for the device.
	int32 DeviceGraphicsLevel(const UVornicDeviceGraphics& Graphics)
	{
		return Graphics.Saved.ChosenLevel >= 0 ? Graphics.Saved.ChosenLevel : Graphics.Saved.AutoLevel;
	}

	FString CurrentCultureName()
	{
		return FInternationalization::Get().GetCurrentCulture()->GetName();
	}

	// Linear search, used to match attribute names, which count as equal whatever their letter
	// case.
	bool ContainsIgnoringCase(const TArray<FString>& Names, const FString& Name)
	{
		return Names.ContainsByPredicate([&Name](const FString& Entry) { return Entry.Equals(Name, ESearchCase::IgnoreCase); });
	}
}

// Each subscription's handle is kept because Shutdown removes by handle. The two database events
// share one handler and are told apart by the bound argument: true for enterprise keys, false for
// device attributes.
void UVornicNewPortalSettingsController::OnInit()
{
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		AIKeyHandle = Login->OnAIKeyChanged.AddUObject(this, &UVornicNewPortalSettingsController::HandleAIKeyChanged);
	}
	AudioDevicesHandle = FVornicVoiceManager::Get().OnAudioDevicesChanged.AddUObject(this, &UVornicNewPortalSettingsController::HandleAudioInputDevicesChanged);
	KeysChangedHandle = FVornicDatabaseEvents::OnEnterpriseKeysChanged().AddUObject(this, &UVornicNewPortalSettingsController::HandleStoreChanged, true);
	AttributesChangedHandle = FVornicDatabaseEvents::OnDeviceAttributesChanged().AddUObject(this, &UVornicNewPortalSettingsController::HandleStoreChanged, false);
}

// Answers store changes made outside this controller by pushing the affected list to the window
// again. The push is queued on the game thread rather than run inside the broadcast, and several
// changes before it runs collapse into one push, since the push reads the whole list anyway.
void UVornicNewPortalSettingsController::HandleStoreChanged(bool bKeys)
{
	bool& bPending = bKeys ? bKeysPushPending : bAttributesPushPending;
	// While bWritingStore is set, the change comes from an apply handler below, which pushes the
	// list itself when it finishes. Without this test its own writes would queue a redundant
	// second push.
	if (bWritingStore || bPending)
	{
		return;
	}
	bPending = true;
	TWeakObjectPtr<UVornicNewPortalSettingsController> WeakThis(this);
	AsyncTask(ENamedThreads::GameThread, [WeakThis, bKeys]() {
		// The controller may be destroyed before the task runs, so it is resolved again here
		// instead of capturing a raw pointer.
		UVornicNewPortalSettingsController* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		(bKeys ? Self->bKeysPushPending : Self->bAttributesPushPending) = false;
		// The pending flag is already cleared at this point, so a change that arrives during the
		// push can queue another one and is not lost.
		if (bKeys)
		{
			Self->ApplyEnterpriseKeysToRoot();
		}
		else
		{
			Self->ApplyDeviceAttributesToRoot();
		}
	});
}

void UVornicNewPortalSettingsController::Shutdown()
{
	FVornicVoiceManager::Get().OnAudioDevicesChanged.Remove(AudioDevicesHandle);
	AudioDevicesHandle.Reset();
	FVornicDatabaseEvents::OnEnterpriseKeysChanged().Remove(KeysChangedHandle);
	FVornicDatabaseEvents::OnDeviceAttributesChanged().Remove(AttributesChangedHandle);
	KeysChangedHandle.Reset();
	AttributesChangedHandle.Reset();
	// The login manager is looked up only while a game instance still exists; during teardown it
	// may be gone, and then just the handle is reset.
	if (GetGameInstance())
	{
		if (UVornicLoginManager* Login = GetLoginManager())
		{
			Login->OnAIKeyChanged.Remove(AIKeyHandle);
		}
	}
	AIKeyHandle.Reset();
}

// Subscribes to one root's events and keeps no handles, so binding the same root twice would run
// each handler twice per apply. A root built after a language change is a new object and needs its
// own binding.
void UVornicNewPortalSettingsController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	Root->OnGeneralSettingsApplied.AddUObject(this, &UVornicNewPortalSettingsController::HandleGeneralSettingsApplied);
	Root->OnDeviceAttributesApplied.AddUObject(this, &UVornicNewPortalSettingsController::HandleDeviceAttributesApplied);
	Root->OnEnterpriseKeysApplied.AddUObject(this, &UVornicNewPortalSettingsController::HandleEnterpriseKeysApplied);
	Root->OnSettingsClosed.AddUObject(this, &UVornicNewPortalSettingsController::HandleSettingsWindowClosed);
}

// An explicitly provided object takes precedence and skips the availability check. Otherwise the
// game instance's subsystem is used, and null means the caller must fall back to the hardware
// manager's graphics levels.
UVornicDeviceGraphics* UVornicNewPortalSettingsController::GetDeviceGraphics() const
{
	if (UVornicDeviceGraphics* Given = DeviceGraphicsProvider.Get())
	{
		return Given;
	}
	return FVornicDeviceGraphicsSettings::IsAvailable() ? VornicNewPortalSettingsControllerImpl::FindDeviceGraphics(GetGameInstance()) : nullptr;
}

// Returns true when the name is one handled here, even if the action could not be carried out, for
// example with no login manager or a malformed rename payload. False leaves the setting to the
// caller.
bool UVornicNewPortalSettingsController::HandleSettingChanged(const FString& Name, const FString& Payload)
{
	if (Name == TEXT("App.Restart"))
	{
		// The viewer shuts down and starts again with the program and arguments it runs with.
		if (!FPlatformMisc::RestartApplication())
		{
			UE_LOG(LogVornicPortalSettings, Log, TEXT("Restart requested; this platform cannot restart the viewer"));
		}
		return true;
	}
	if (Name == TEXT("OpenAI.ApiKey"))
	{
		if (UVornicLoginManager* Login = GetLoginManager())
		{
			// Both key operations take the present key as well as the new state, so it is read
			// just before the call.
			const FString OldKey = Login->GetAIKey();
			Login->ChangeAIKey(OldKey, Payload.TrimStartAndEnd());
		}
		return true;
	}
	if (Name == TEXT("OpenAI.RemoveApiKey"))
	{
		if (UVornicLoginManager* Login = GetLoginManager())
		{
			const FString OldKey = Login->GetAIKey();
			Login->RemoveAIKey(OldKey);
		}
		return true;
	}
	if (Name == TEXT("Pairing.Pair"))
	{
		HandlePairDevice(Payload);
		return true;
	}
	if (Name == TEXT("Pairing.Rename"))
	{
		FString Id;
		FString NewName;
		// The payload is the identifier, a bar, then the new name. Split cuts at the first bar, so
		// "abc|Room|2" gives "abc" and "Room|2"; a name may contain bars but an identifier may
		// not. With no bar, nothing is sent.
		if (Payload.Split(TEXT("|"), &Id, &NewName))
		{
			HandleRenamePairedDevice(Id, NewName);
		}
		return true;
	}
	if (Name == TEXT("Pairing.Remove"))
	{
		HandleRemovePairedDevice(Payload);
		return true;
	}
	return false;
}

// Collects the present state from the culture system, voice manager, database, ini and display
// code into one struct and hands it over in a single call. Languages and microphones go first,
// because the struct selects among them by code and by name.
void UVornicNewPortalSettingsController::ApplyGeneralSettingsToRoot()
{
	using namespace VornicNewPortalSettingsControllerImpl;
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	FInternationalization& I18n = FInternationalization::Get();
	TArray<FVornicNewPortalLanguageOption> Languages;
	for (const FString& CultureName : I18n.GetLocalizedCultureNames(ELocalizationLoadFlags::Game))
	{
		if (CultureName.IsEmpty())
		{
			continue;
		}
		// Cultures that the engine cannot resolve are left out, as they have no native name to
		// show.
		if (const FCulturePtr Culture = I18n.GetCulture(CultureName))
		{
			FVornicNewPortalLanguageOption Option;
			Option.Code = CultureName;
			Option.Label = Culture->GetNativeName();
			Languages.Add(Option);
		}
	}
	Root->SetLanguages(Languages, CurrentCultureName());
	const FString SelectedMic = RefreshMicDevices();

	FVornicNewPortalGeneralSettings Settings;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	int32 Stored = -1;
	// Minus one marks "nothing stored". A stored level wins, otherwise the hardware manager's
	// level is used, and either is clamped: a stored 5 becomes 3, while a stored -1 falls through
	// to the hardware level.
	Settings.GraphicsLevel = FMath::Clamp((Database && Database->GetGraphicsSettings(Stored) && Stored >= 0) ? Stored : FVornicHardwareManager::GetGraphicsSettings(), 0, 3);
	// Reset so that the graphics level just read cannot pass for a splat quality if the next read
	// leaves the variable untouched.
	Stored = -1;
	// Without a valid stored value the quality is 2, the top of its range.
	Settings.SplatQuality = (Database && Database->GetSplatQuality(Stored) && Stored >= 0) ? FMath::Clamp(Stored, 0, 2) : 2;
	if (Database)
	{
		Settings.bVRWalkEnabled = Database->GetVRWalkEnabled();
		Settings.bShowFPS = Database->GetShowFPS();
		Settings.bTouchscreenEnabled = Database->GetTouchscreenEnabled();
		int32 Shadow = 0;
		Settings.MobileShadow = Database->GetMobileShadowSettings(Shadow) ? FMath::Clamp(Shadow, 0, 2) : 0;
		FString OrgId;
		FString ExpiryDate;
		if (Database->GetBrandingData(OrgId, ExpiryDate))
		{
			Settings.BrandingId = OrgId;
		}
	}
	int32 Corner = 0;
	if (GConfig)
	{
		GConfig->GetInt(PortalSection, TEXT("FpsPosition"), Corner, GGameUserSettingsIni);
	}
	Settings.FpsPosition = FMath::Clamp(Corner, 0, 3);
	Settings.bTouchscreenAvailable = FVornicHardwareManager::GetDesktopHasTouchScreen();
	Settings.bMobileShadowAvailable = FVornicHardwareManager::IsAndroid() || FVornicHardwareManager::IsIOS();

	UVornicDeviceGraphics* Graphics = GetDeviceGraphics();
	Settings.bDeviceGraphicsAvailable = Graphics != nullptr;
	// When device graphics exist they replace the level computed above. A negative current level
	// means neither a choice nor a measurement is saved, so the recommendation fills in.
	if (Settings.bDeviceGraphicsAvailable)
	{
		const FVornicDeviceGraphicsSettings::FRecommendation Recommendation = FVornicDeviceGraphicsSettings::Automatic(Graphics->Saved);
		const int32 Current = DeviceGraphicsLevel(*Graphics);
		Settings.GraphicsLevel = Current >= 0 ? Current : Recommendation.Level;
		// A negative chosen level is how the subsystem's saved data expresses automatic mode.
		Settings.bGraphicsAutomatic = Graphics->Saved.ChosenLevel < 0;
		Settings.AutomaticGraphicsLevel = Recommendation.Level;
		Settings.AutomaticGraphicsReason = Recommendation.Reason;
		Settings.CurrentMSAASamples = Graphics->CurrentMSAA;
		Settings.BaseMSAASamples = Graphics->CurrentMSAA;
		Settings.NextLaunchMSAASamples = Settings.bGraphicsAutomatic ? Graphics->GetNextLaunchMSAA() : Settings.BaseMSAASamples;
		Settings.bCanRestartApp = Graphics->CanRestartApp();
		// This pair is the baseline that HandleGeneralSettingsApplied compares against. If it were
		// not refreshed with each push, an untouched level could look like a user's choice.
		LastGraphicsLevel = Settings.GraphicsLevel;
		bLastGraphicsAutomatic = Settings.bGraphicsAutomatic;
	}
	Settings.UILanguage = CurrentCultureName();
	Settings.DefaultMic = SelectedMic;

	Settings.bStereoscopicAvailable = FVornicStereoscopicMode::IsAvailable();
	// A running 3D mode counts as enabled even when the saved preference is off, so the switch
	// agrees with what is on the screen.
	Settings.bStereoscopicEnabled = FVornicStereoscopicMode::IsPreferenceEnabled() || FVornicStereoscopicMode::IsActive();
	Settings.StereoscopicOutput = FVornicStereoscopicMode::GetPreferredOutput() != EVornicStereoOutput::StereoCamera ? 1 : 0;
	// Loaded before the two getters below, so that they report the saved mirror settings.
	FVornicStereoCamera::LoadSettings();
	Settings.bStereoMirrorDoneByViewer = FVornicStereoCamera::GetMirrorDoneByViewer();
	Settings.StereoMirroredPanel = FVornicStereoCamera::GetMirroredPanel() == EVornicStereoMirroredPanel::Right ? 1 : 0;
	Settings.StereoscopicNote = FVornicStereoscopicMode::IsActive() ? VornicNewPortalLoc(TEXT("RunningOnThe3DScreen"), TEXT("Running on the 3D screen now"))
																	: FVornicStereoscopicMode::DescribeDisplays().Message;

	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicVRBranding* Branding = GameInstance ? GameInstance->GetBrandingManager() : nullptr;
	Settings.bBrandingAvailable = Branding && Branding->BRANDED_bVornicCloud;
	Root->SetGeneralSettings(Settings);
}

// Rebuilds the list of microphones and the map from shown name to device identifier, and returns
// the active device's name. The result is empty when there is no root or when no listed device has
// the active identifier. The window works with names only, so the map is what lets an apply find
// the device again.
FString UVornicNewPortalSettingsController::RefreshMicDevices()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return FString();
	}
	MicDeviceIds.Reset();
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	const FString ActiveId = Voice.GetActiveAudioInputDeviceId();
	TArray<FString> Names;
	FString Selected;
	for (const FVornicAudioDevice& Device : Voice.GetAudioInputDevices())
	{
		if (Device.Id.IsEmpty())
		{
			continue;
		}
		Names.Add(Device.Name);
		// A later device of the same name replaces the earlier identifier.
		MicDeviceIds.Add(Device.Name, Device.Id);
		// Identifiers are compared without regard to case, so "Mic-A" matches an active "mic-a".
		if (Device.Id.Equals(ActiveId, ESearchCase::IgnoreCase))
		{
			Selected = Device.Name;
		}
	}
	Root->SetMicDevices(Names, Selected);
	return Selected;
}

void UVornicNewPortalSettingsController::HandleAIKeyChanged()
{
	ApplyOpenAIKeyToRoot();
}

void UVornicNewPortalSettingsController::HandleAudioInputDevicesChanged()
{
	RefreshMicDevices();
}

// Saves one applied set of general settings, step by step. Values are clamped again here because
// the struct comes back from the window. Steps that need the database, the ini or the game
// instance are skipped when it is null, and the rest still run. The language step can replace the
// root widget, so code after it must not rely on a root obtained earlier.
void UVornicNewPortalSettingsController::HandleGeneralSettingsApplied(const FVornicNewPortalGeneralSettings& Settings)
{
	using namespace VornicNewPortalSettingsControllerImpl;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();

	// 1. Graphics level: written only when it changed.
	const int32 Level = FMath::Clamp(Settings.GraphicsLevel, 0, 3);
	if (!Settings.bDeviceGraphicsAvailable)
	{
		if (Level != LastGraphicsLevel)
		{
			LastGraphicsLevel = Level;
			FVornicHardwareManager::SetGraphicsSettings(Level);
			if (Database)
			{
				Database->UpdateGraphicsSettings(Level);
			}
		}
	}
	else
	{
		int32 NewLevel = Level;
		// With no subsystem at hand, nothing is written and the requested level simply becomes the
		// new baseline.
		if (UVornicDeviceGraphics* Graphics = GetDeviceGraphics())
		{
			if (Settings.bGraphicsAutomatic)
			{
				// Automatic mode is set only on the way in from a manual choice; applying again
				// while already automatic leaves the subsystem alone.
				if (!bLastGraphicsAutomatic)
				{
					Graphics->SetAutomatic();
				}
			}
			else if (Level != LastGraphicsLevel || bLastGraphicsAutomatic)
			{
				// Reached also when the number is unchanged but the mode was automatic. With
				// automatic at level 2 and the user picking 2 by hand, the levels are equal, yet
				// the choice must be stored to leave automatic mode.
				Graphics->SetChosenLevel(Level);
			}
			NewLevel = DeviceGraphicsLevel(*Graphics);
		}
		// The level is still negative when automatic mode has no measured value; the
		// recommendation that the window was showing then serves as the baseline.
		LastGraphicsLevel = NewLevel < 0 ? Settings.AutomaticGraphicsLevel : NewLevel;
		bLastGraphicsAutomatic = Settings.bGraphicsAutomatic;
	}

	// 2. Splat quality: written only when it changed.
	const int32 Splat = FMath::Clamp(Settings.SplatQuality, 0, 2);
	const int32 PreviousSplat = LastSplatQuality;
	LastSplatQuality = Splat;
	if (Splat != PreviousSplat)
	{
		if (Database)
		{
			Database->UpdateSplatQuality(Splat);
		}
		FVornicHardwareManager::ApplySplatQualityPreset(Splat);
	}

	// 3. The desktop portal's frame-rate cap; the value before the first cap comes back when the window closes.
	if (!FVornicNewPortalStyle::IsMobilePlatform() && !FVornicNewPortalStyle::IsVRShell())
	{
		if (IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS")))
		{
			// Only the first apply records the old cap. A second apply with the window still open
			// would otherwise record 20 as the original, and closing would leave the cap in force.
			if (!FrameCapBeforeApply.IsSet())
			{
				FrameCapBeforeApply = MaxFPS->GetString();
			}
			MaxFPS->Set(PortalFrameCap, ECVF_SetByCode);
		}
	}

	// 4. Device flags.
	if (Database)
	{
		Database->UpdateVRWalk(Settings.bVRWalkEnabled);
		Database->UpdateTouchscreen(Settings.bTouchscreenEnabled);
		Database->UpdateMobileShadowSettings(FMath::Clamp(Settings.MobileShadow, 0, 2));
		// Compared with the stored flag first, so an unchanged value causes no write.
		if (Settings.bShowFPS != Database->GetShowFPS())
		{
			Database->UpdateShowFPS(Settings.bShowFPS);
		}
	}

	// 5. Frame-counter corner.
	if (GConfig)
	{
		GConfig->SetInt(PortalSection, TEXT("FpsPosition"), FMath::Clamp(Settings.FpsPosition, 0, 3), GGameUserSettingsIni);
		GConfig->Flush(false, GGameUserSettingsIni);
	}
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	// Refreshed after both the database flag and the ini corner are written, so the counter can
	// pick up the new values.
	if (UVornicUIManager* UIManager = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UIManager->RefreshFpsCounter();
	}

	// 6. 3D screen.
	if (Settings.bStereoscopicAvailable)
	{
		FVornicStereoscopicMode::SetPreferenceEnabled(Settings.bStereoscopicEnabled);
		FVornicStereoscopicMode::SetPreferredOutput(Settings.StereoscopicOutput == 1 ? EVornicStereoOutput::QuadBuffer : EVornicStereoOutput::StereoCamera);
		FVornicStereoCamera::LoadSettings();
		FVornicStereoCamera::SetMirrorDoneByViewer(Settings.bStereoMirrorDoneByViewer);
		FVornicStereoCamera::SetMirroredPanel(Settings.StereoMirroredPanel == 1 ? EVornicStereoMirroredPanel::Right : EVornicStereoMirroredPanel::Left);
		FVornicStereoCamera::SaveSettings();
	}

	// 7. Interface language; the portal is rebuilt only when the culture really changed.
	if (!Settings.UILanguage.IsEmpty())
	{
		// Must be read before the culture is set, as the comparison below needs the old name to
		// detect a change.
		const FString Previous = CurrentCultureName();
		FInternationalization::Get().SetCurrentCulture(Settings.UILanguage);
		// The rebuilt portal draws in the new script's fonts and line metrics.
		FVornicNewPortalStyle::SetUILanguage(Settings.UILanguage);
		if (GConfig)
		{
			GConfig->SetString(TEXT("Internationalization"), TEXT("Culture"), *Settings.UILanguage, GGameUserSettingsIni);
			// Drops culture overrides for single asset groups, which would otherwise outlive the
			// switch and keep those assets in another language.
			GConfig->EmptySection(TEXT("Internationalization.AssetGroupCultures"), GGameUserSettingsIni);
			GConfig->Flush(false, GGameUserSettingsIni);
		}
		if (Database)
		{
			Database->UpdateSettings(Settings.UILanguage, TEXT("ui_language"));
		}
		if (!Previous.Equals(Settings.UILanguage, ESearchCase::IgnoreCase) && Owner && Owner->RootWidget)
		{
			// Both states are taken from the old widget before it is removed, since afterwards it
			// is no longer in the viewport.
			const bool bWasOpen = Owner->RootWidget->IsSettingsOpen();
			const bool bWasShown = Owner->RootWidget->IsInViewport();
			Owner->RootWidget->RemoveFromParent();
			// Cleared so that the calls below work from an empty slot instead of the widget just
			// removed.
			Owner->RootWidget = nullptr;
			if (bWasShown)
			{
				Owner->ShowPortal();
			}
			else
			{
				Owner->GetOrCreateRootWidget();
			}
			if (bWasOpen && Owner->RootWidget)
			{
				// Puts the user back on the general settings page they applied from, now in the
				// new language.
				Owner->RootWidget->OpenSettingsGeneral();
			}
		}
	}

	// 8. Microphone, kept by device identifier.
	if (const FString* DeviceId = MicDeviceIds.Find(Settings.DefaultMic))
	{
		// Copied because the pointer leads into MicDeviceIds. A device change announced during the
		// calls below would run RefreshMicDevices, which resets that map and would leave the
		// pointer dangling.
		const FString Id = *DeviceId;
		if (GameInstance)
		{
			GameInstance->DefaultMicName = Id;
		}
		FVornicVoiceManager::Get().SetAudioInputDevice(Id);
		if (Database)
		{
			Database->UpdateSettings(Id, TEXT("default_mic"));
		}
	}

	// 9. Branding by its ID.
	const FString Digits = UVornicVRBranding::NormalizeBrandingCode(Settings.BrandingId);
	UVornicVRBranding* Branding = GameInstance ? GameInstance->GetBrandingManager() : nullptr;
	// Branding is fetched only on explicit request and when the normalized code is not empty, so
	// an ordinary apply does not download it again.
	if (Settings.bApplyBranding && !Digits.IsEmpty() && Branding)
	{
		// Set before the request, so that a failure reported during the call itself is still
		// shown.
		bBrandingFetchPending = true;
		Branding->GetCloudBrandingData(Digits);
	}
}

// Restores the frame-rate cap saved by the first apply. Does nothing if no apply set a cap, and
// forgets the saved value afterwards so that the next session records a fresh one.
void UVornicNewPortalSettingsController::HandleSettingsWindowClosed()
{
	if (!FrameCapBeforeApply.IsSet())
	{
		return;
	}
	if (IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS")))
	{
		// Uses the same priority as the cap did; the console system refuses a set of lower
		// priority than the last one.
		MaxFPS->Set(*FrameCapBeforeApply.GetValue(), ECVF_SetByCode);
	}
	FrameCapBeforeApply.Reset();
}

// Makes the stored attributes follow the applied rows in three passes: merge the rows by name,
// remove stored entries that the user deleted or respelled, then write all merged rows. The final
// push shows the window what the store now holds.
void UVornicNewPortalSettingsController::HandleDeviceAttributesApplied(const TArray<FVornicNewPortalKeyValue>& Rows)
{
	using namespace VornicNewPortalSettingsControllerImpl;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database)
	{
		return;
	}
	// Silences HandleStoreChanged for the writes below and restores the flag on every way out of
	// the function.
	TGuardValue<bool> OwnWrites(bWritingStore, true);
	// One entry per name without regard to case; a later row wins.
	TArray<FVornicNewPortalKeyValue> Unique;
	for (const FVornicNewPortalKeyValue& Row : Rows)
	{
		const FString Name = Row.Key.TrimStartAndEnd();
		if (Name.IsEmpty())
		{
			continue;
		}
		FVornicNewPortalKeyValue* Existing = Unique.FindByPredicate([&Name](const FVornicNewPortalKeyValue& Entry) { return Entry.Key.Equals(Name, ESearchCase::IgnoreCase); });
		if (Existing)
		{
			// Only the value is replaced, so the first spelling stays. Rows "Room" = 1 and "room"
			// = 2 merge into "Room" = 2.
			Existing->Value = Row.Value;
		}
		else
		{
			Unique.Add(FVornicNewPortalKeyValue{0, Name, Row.Value});
		}
	}
	TArray<FDeviceAttribute> Stored;
	Database->ListDeviceAttributes(Stored);
	for (const FDeviceAttribute& Attribute : Stored)
	{
		const FVornicNewPortalKeyValue* Row = Unique.FindByPredicate([&Attribute](const FVornicNewPortalKeyValue& Entry) { return Entry.Key.Equals(Attribute.Name, ESearchCase::IgnoreCase); });
		if (Row)
		{
			// The same name in another letter case: the row's spelling replaces the stored one.
			if (!Row->Key.Equals(Attribute.Name, ESearchCase::CaseSensitive))
			{
				Database->RemoveDeviceAttributeValue(Attribute.Name);
			}
		}
		else if (ContainsIgnoringCase(PushedAttributeNames, Attribute.Name))
		{
			// Removed only if the name was in the last push, meaning the user saw it and deleted
			// the row. An attribute added elsewhere since then is missing from the rows too, but
			// must survive.
			Database->RemoveDeviceAttributeValue(Attribute.Name);
		}
	}
	for (const FVornicNewPortalKeyValue& Row : Unique)
	{
		Database->SetDeviceAttributeValue(Row.Key, Row.Value);
	}
	ApplyDeviceAttributesToRoot();
}

// Pushes the stored attributes and records their names. The names have to match what the window
// was given, because the apply handler reads a missing recorded name as a deletion.
void UVornicNewPortalSettingsController::ApplyDeviceAttributesToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Root || !Database)
	{
		return;
	}
	TArray<FDeviceAttribute> Stored;
	Database->ListDeviceAttributes(Stored);
	TArray<FVornicNewPortalKeyValue> Rows;
	PushedAttributeNames.Reset();
	for (const FDeviceAttribute& Attribute : Stored)
	{
		Rows.Add(FVornicNewPortalKeyValue{0, Attribute.Name, Attribute.Value});
		PushedAttributeNames.Add(Attribute.Name);
	}
	Root->SetDeviceAttributes(Rows);
}

// Works like the attribute handler but matches by identifier, so a key can be renamed without
// being removed and added again. Deletions come first, then additions and updates.
void UVornicNewPortalSettingsController::HandleEnterpriseKeysApplied(const TArray<FVornicNewPortalKeyValue>& Rows)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database)
	{
		return;
	}
	TGuardValue<bool> OwnWrites(bWritingStore, true);
	TArray<FVRPackageEnterpriseKey> Stored;
	Database->ListEnterpriseKeys(Stored);
	for (const FVRPackageEnterpriseKey& Key : Stored)
	{
		const bool bInRows = Rows.ContainsByPredicate([&Key](const FVornicNewPortalKeyValue& Row) { return Row.Id == Key.Id; });
		// A stored key that was not in the last push is kept: the user never saw it, so its
		// absence is no deletion.
		if (!bInRows && PushedKeyIds.Contains(Key.Id))
		{
			Database->DeleteEnterpriseKey(Key.Id);
		}
	}
	for (const FVornicNewPortalKeyValue& Row : Rows)
	{
		const FString Name = Row.Key.TrimStartAndEnd();
		const FString Secret = Row.Value.TrimStartAndEnd();
		// An incomplete row is not written. If it has the identifier of a stored key, that key
		// keeps its old name and secret, and the push at the end brings them back into the window.
		if (Name.IsEmpty() || Secret.IsEmpty())
		{
			continue;
		}
		// Identifiers below 1 mark rows that are not stored yet.
		if (Row.Id < 1)
		{
			Database->AddEnterpriseKey(Name, Secret);
		}
		else if (Stored.ContainsByPredicate([&Row](const FVRPackageEnterpriseKey& Key) { return Key.Id == Row.Id; }))
		{
			// A row whose key has disappeared from the store since the push is neither updated nor
			// added, so a key deleted elsewhere does not come back.
			Database->UpdateEnterpriseKey(Row.Id, Name, Secret);
		}
	}
	ApplyEnterpriseKeysToRoot();
}

void UVornicNewPortalSettingsController::ApplyEnterpriseKeysToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Root || !Database)
	{
		return;
	}
	TArray<FVRPackageEnterpriseKey> Stored;
	Database->ListEnterpriseKeys(Stored);
	TArray<FVornicNewPortalKeyValue> Rows;
	PushedKeyIds.Reset();
	for (const FVRPackageEnterpriseKey& Key : Stored)
	{
		Rows.Add(FVornicNewPortalKeyValue{Key.Id, Key.Name, Key.Secret});
		PushedKeyIds.Add(Key.Id);
	}
	Root->SetEnterpriseKeys(Rows);
}

void UVornicNewPortalSettingsController::ApplyOpenAIKeyToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicLoginManager* Login = GetLoginManager();
	if (Root && Login)
	{
		Root->SetOpenAIKey(Login->GetAIKey());
	}
}

// Requests the list and fills the window when the answer arrives. The root is looked up again in
// the callback, because it may have been closed or rebuilt for another language in the meantime.
void UVornicNewPortalSettingsController::ApplyPairedDevicesToRoot()
{
	if (!GetRoot())
	{
		return;
	}
	TWeakObjectPtr<UVornicNewPortalSettingsController> Weak(this);
	TSharedPtr<FDisplayDevicesCommand> Command = MakeShared<FDisplayDevicesCommand>();
	Command->OnSuccess.BindLambda([Weak](const TArray<TSharedPtr<FDeviceItem>>& Devices)
	{
		UVornicNewPortalSettingsController* Self = Weak.Get();
		UVornicNewPortalDesktopRoot* Root = Self ? Self->GetRoot() : nullptr;
		if (!Root)
		{
			return;
		}
		TArray<FVornicNewPortalPairedDevice> Paired;
		for (const TSharedPtr<FDeviceItem>& Device : Devices)
		{
			if (Device.IsValid())
			{
				FVornicNewPortalPairedDevice Entry;
				Entry.Name = Device->name;
				Entry.DeviceId = Device->guid;
				Entry.Detail = VornicNewPortalLoc(TEXT("PairedDevice"), TEXT("Paired device"));
				Entry.bIsHeadset = true;
				Paired.Add(Entry);
			}
		}
		Root->SetPairedDevices(Paired);
	});
	Command->OnFailure.BindLambda([Weak](const FString& Message)
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ShowError(Message);
		}
	});
	FVornicRestManager::Get().DisplayDevices(Command);
}

// Accepts exactly four characters from 0 to 9, without trimming, and leaves OutNumber untouched on
// failure. "0427" goes through 0, 4, 42 and 427, so leading zeros are dropped from the number.
bool UVornicNewPortalSettingsController::ParsePairingCode(const FString& Text, int32& OutNumber)
{
	if (Text.Len() != 4)
	{
		return false;
	}
	int32 Number = 0;
	for (const TCHAR Character : Text)
	{
		if (Character < TEXT('0') || Character > TEXT('9'))
		{
			return false;
		}
		Number = Number * 10 + (Character - TEXT('0'));
	}
	OutNumber = Number;
	return true;
}

// Sends a pairing request under a generated device name. Text that is not a valid code is only
// logged, with no request and no dialog.
void UVornicNewPortalSettingsController::HandlePairDevice(const FString& PinText)
{
	int32 Number = 0;
	if (!ParsePairingCode(PinText, Number))
	{
		UE_LOG(LogVornicPortalSettings, Warning, TEXT("Pairing code ignored: it is not four digits"));
		return;
	}
	const float Draw = static_cast<float>(FMath::Rand() & 0xFFFFFF) / 16777215.f;
	// The mask keeps 24 bits, so the quotient lies between 0 and 1. At exactly 1 the product is
	// 10000, and Min brings it back to four digits. Nothing here checks whether the name is
	// already in use.
	const int32 Suffix = FMath::Min(static_cast<int32>(Draw * 10000.f), 9999);
	TWeakObjectPtr<UVornicNewPortalSettingsController> Weak(this);
	TSharedPtr<FAddDeviceCommand> Command = MakeShared<FAddDeviceCommand>();
	Command->number = Number;
	Command->name = FString::Printf(TEXT("Device%d"), Suffix);
	Command->OnSuccess.BindLambda([Weak]()
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ApplyPairedDevicesToRoot();
			if (UVornicNewPortalDesktopRoot* Root = Self->GetRoot())
			{
				Root->NotifyPairSucceeded();
			}
		}
	});
	Command->OnFailure.BindLambda([Weak](const FString& Message)
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ShowError(Message);
			// The list is requested again after a failure as well, so the window returns to what
			// the service reports.
			Self->ApplyPairedDevicesToRoot();
		}
	});
	FVornicRestManager::Get().AddDevice(Command);
}

// The name is passed on as typed. Success and failure both reload the list, which drops any name
// the window shows but the service did not take.
void UVornicNewPortalSettingsController::HandleRenamePairedDevice(const FString& Id, const FString& NewName)
{
	TWeakObjectPtr<UVornicNewPortalSettingsController> Weak(this);
	TSharedPtr<FUpdateDeviceCommand> Command = MakeShared<FUpdateDeviceCommand>();
	Command->guid = Id;
	Command->name = NewName;
	Command->OnSuccess.BindLambda([Weak]()
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ApplyPairedDevicesToRoot();
		}
	});
	Command->OnFailure.BindLambda([Weak](const FString& Message)
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ShowError(Message);
			Self->ApplyPairedDevicesToRoot();
		}
	});
	FVornicRestManager::Get().UpdateDevice(Command);
}

// Needs only the identifier, and uses the same command type as renaming with its name left unset.
// The row's final state comes from the reloaded list.
void UVornicNewPortalSettingsController::HandleRemovePairedDevice(const FString& Id)
{
	TWeakObjectPtr<UVornicNewPortalSettingsController> Weak(this);
	TSharedPtr<FUpdateDeviceCommand> Command = MakeShared<FUpdateDeviceCommand>();
	Command->guid = Id;
	Command->OnSuccess.BindLambda([Weak]()
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ApplyPairedDevicesToRoot();
		}
	});
	Command->OnFailure.BindLambda([Weak](const FString& Message)
	{
		if (UVornicNewPortalSettingsController* Self = Weak.Get())
		{
			Self->ShowError(Message);
			Self->ApplyPairedDevicesToRoot();
		}
	});
	FVornicRestManager::Get().DeleteDevice(Command);
}

// Shows an error only for a fetch started by an apply in this window; failures of other branding
// downloads are ignored. The flag is cleared first, so one request gives at most one message.
void UVornicNewPortalSettingsController::HandleBrandingFetchFailed(const FString& Message)
{
	if (!bBrandingFetchPending)
	{
		return;
	}
	bBrandingFetchPending = false;
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->ShowInfo(VornicNewPortalLoc(TEXT("BrandID"), TEXT("Branding ID")), LocalizedMessage(Message), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")),
			EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
	}
}

// Ends the wait after success, so that a later unrelated failure is not reported as belonging to
// this request.
void UVornicNewPortalSettingsController::NotifyBrandingApplied()
{
	bBrandingFetchPending = false;
}
