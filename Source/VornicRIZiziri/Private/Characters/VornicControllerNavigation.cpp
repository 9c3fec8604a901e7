// Navigation modes: parsing the mode words, the owning side's switch and the server's pawn spawning.
#include "Characters/VornicController.h"
#include "Characters/AR/VornicMarkerARPawn.h"
#include "Characters/AR/VornicMarkerlessARPawn.h"
#include "Characters/Vornic360Character.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicDirectorCameraCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "Characters/VornicVRDeviceCharacters.h"
#include "Characters/VornicVRFPSCharacter.h"
#include "Characters/VornicVRMobileCharacter.h"
#include "CollisionQueryParams.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/Pawn.h"
#include "GUI/VornicHUD.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "IHeadMountedDisplay.h"
#include "IXRTrackingSystem.h"
#include "Misc/Parse.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "VornicSentWithinWorld.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicNavigation, Log, All);

namespace
{
	// Spawn places of a networked room: a grid five places wide, 40 cm apart.
	constexpr int32 SpawnGridWidth = 5;
	constexpr double SpawnGridStep = 40.0;
	// Probes of NoStartInit reach this far from the eye; a hit moves the pawn this much further.
	constexpr double NoStartProbeDistance = 80.0;
	constexpr double NoStartClearance = 10.0;
	// Used as an absolute world height, not as a distance below the eye.
	constexpr double NoStartLowProbeHeight = 25.0;

	// Decides whether the head-mounted display stays on. The e360 mode is not in this set, as it
	// depends on the mode the user comes from.
	bool IsVRNavigationMode(ENavigationMode Mode)
	{
		return Mode == ENavigationMode::eVR || Mode == ENavigationMode::eVRFPS || Mode == ENavigationMode::eVRMobile
			|| Mode == ENavigationMode::eVROculusMobile;
	}

	bool Contains(const FString& Text, const TCHAR* Part) { return Text.Contains(Part, ESearchCase::IgnoreCase); }
	bool Equals(const FString& Text, FName Other) { return Text.Equals(Other.ToString(), ESearchCase::IgnoreCase); }

	bool HasLocalHMD()
	{
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		return Hardware && Hardware->HasHMD();
	}

	// The standalone-headset pawn runs only on the headsets built for it (and on any Pico).
	bool RunsStandaloneHeadsetPawn(const FDeviceData& Device)
	{
		// A Pico passes whatever its category. The others must also be standalone headsets: a
		// Quest reported as a desktop computer gives false.
		const EAndroidVRDeviceType Type = Device.AndroidVRType;
		return (Device.DeviceCategory == EDeviceCategory::eStandaloneHMD
				   && (Type == EAndroidVRDeviceType::eOculusQuest || Type == EAndroidVRDeviceType::eOculusGo
					   || Type == EAndroidVRDeviceType::ePico || Type == EAndroidVRDeviceType::eViveXR))
			|| Type == EAndroidVRDeviceType::ePico;
	}

	// Without a hardware manager the caller gets a default struct, not an error.
	FDeviceData LocalDeviceData()
	{
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		return Hardware ? Hardware->GetDeviceData() : FDeviceData();
	}

	// For modes worked with a visible cursor: the mouse may leave the viewport and the cursor
	// stays shown while a button is held.
	void SetGameAndUIInput(APlayerController& Controller)
	{
		FInputModeGameAndUI Mode;
		Mode.SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock);
		Mode.SetHideCursorDuringCapture(false);
		Controller.SetInputMode(Mode);
	}
}

// Expects switches with a leading dash and matches whole words, so "-VRFPS" is not taken for "-VR"
// and goes on to the table of switches. An unknown word gives eNone.
ENavigationMode AVornicController::ParseNavigationMode(const FString& Cmd)
{
	if (FParse::Param(*Cmd, TEXT("VR")))
	{
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		// A missing headset still yields eVR; SetNavigationType then falls back to the desktop and
		// tells the user why.
		if (!Hardware || !Hardware->HasHMD())
		{
			return ENavigationMode::eVR;
		}
		const FDeviceData Device = Hardware->GetDeviceData();
		const FString& Name = Device.VRDeviceName;
		if (Equals(Name, HMDTYPE_MagicLeap) || Contains(Name, TEXT("SteamVR")) || Equals(Name, HMDTYPE_WindowsMixedReality))
		{
			return ENavigationMode::eVR;
		}
		if (Contains(Name, TEXT("Oculus")) || Contains(Name, TEXT("Meta")) || Device.AndroidVRType == EAndroidVRDeviceType::ePico
			|| Contains(Name, TEXT("pico")))
		{
			// These headsets may start with their display off: VR needs it on.
			const TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& XR = GetEngineXRSystem();
			if (const IHeadMountedDisplay* HMD = XR.IsValid() ? XR->GetHMDDevice() : nullptr; HMD && !HMD->IsHMDEnabled())
			{
				// A side effect of parsing: the display is already on when the mode is applied.
				UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
			}
			// The same headset family gives two modes: worn standalone it becomes eVROculusMobile,
			// connected to a desktop computer it becomes eVR.
			return Device.DeviceCategory == EDeviceCategory::eStandaloneHMD ? ENavigationMode::eVROculusMobile : ENavigationMode::eVR;
		}
		return ENavigationMode::eVR;
	}
	// The first switch of the table found in the text wins, so the table's order matters when
	// several are given.
	for (const FVornicNavigationSwitch& Switch : VornicNavigationSwitches())
	{
		if (FParse::Param(*Cmd, Switch.Name))
		{
			return Switch.Mode;
		}
	}
	return ENavigationMode::eNone;
}

// The tests overlap, so their order decides. A device named "Oculus" with the HTC controller
// profile gets the Vive character, because the profile is checked first. A name that matches
// nothing gets the Oculus character.
UClass* AVornicController::GetVRCharacterClass(const FDeviceData& Device, const FString& InteractionProfile)
{
	const FString& Name = Device.VRDeviceName;
	if (Contains(Name, TEXT("lighthouse")) || Contains(Name, TEXT("SRanipal")) || Contains(InteractionProfile, TEXT("htc/vive_controller")))
	{
		return AVornicVRViveCharacter::StaticClass();
	}
	if (Contains(Name, TEXT("Oculus")) || Contains(Name, TEXT("Meta")))
	{
		return AVornicVROculusCharacter::StaticClass();
	}
	// Compared as whole names and before the SteamVR test below, which accepts any name containing
	// that word.
	if (Equals(Name, HMDTYPE_WindowsMixedReality) || Equals(Name, HMDTYPE_SteamVR_WindowsMixedReality))
	{
		return AVornicVRWindowsMRCharacter::StaticClass();
	}
	if (Device.AndroidVRType == EAndroidVRDeviceType::ePico || Contains(Name, TEXT("pico")) || Contains(Name, TEXT("vive_eyes")))
	{
		return AVornicVROculusCharacter::StaticClass();
	}
	if (Contains(Name, TEXT("SteamVR")))
	{
		return AVornicVRViveCharacter::StaticClass();
	}
	return AVornicVROculusCharacter::StaticClass();
}

// Each branch returns a class, so the result is not null even for an unknown mode. For
// eVROculusMobile on an unsuited device the function calls itself once with eDesktop, and
// bTouchscreen then picks the touch or the desktop character.
UClass* AVornicController::GetNavigationPawnClass(ENavigationMode Mode, const FDeviceData& Device, bool bTouchscreen)
{
	switch (Mode)
	{
	case ENavigationMode::eDesktop:
		return bTouchscreen ? AVornicTouchCharacter::StaticClass() : AVornicDesktopCharacter::StaticClass();
	case ENavigationMode::eMobile:
		return AVornicTouchCharacter::StaticClass();
	case ENavigationMode::eVR:
		// Only the device data decides here. For a local headset
		// Server_SetNavigationType_Implementation skips this branch and passes the controllers'
		// profile as well.
		return GetVRCharacterClass(Device);
	case ENavigationMode::eVRFPS:
		return AVornicVRFPSCharacter::StaticClass();
	case ENavigationMode::eVRMobile:
		return AVornicVRMobileCharacter::StaticClass();
	case ENavigationMode::eMechanical:
	case ENavigationMode::eARMech:
		return AVornicMechanicalCharacter::StaticClass();
	case ENavigationMode::eDirectorCamera:
	case ENavigationMode::eDirectorCamera360:
		return AVornicDirectorCameraCharacter::StaticClass();
	case ENavigationMode::eVROculusMobile:
		// A device that cannot run the headset pawn walks as a desktop user.
		return RunsStandaloneHeadsetPawn(Device) ? AVornicVROculusMobileCharacter::StaticClass()
												 : GetNavigationPawnClass(ENavigationMode::eDesktop, Device, bTouchscreen);
	case ENavigationMode::eAR:
		// With a head-mounted display the scene is shown against a backdrop; phones and tablets
		// place it on a detected plane.
		return Device.bHasHMD ? AVornicMarkerARPawn::StaticClass() : AVornicMarkerlessARPawn::StaticClass();
	case ENavigationMode::e360:
		return AVornic360Character::StaticClass();
	case ENavigationMode::eNone:
	default:
		return ADefaultPawn::StaticClass();
	}
}

// Switches mode on the spot: the present pawn's root gives the new place and rotation. Without a
// pawn or a root, the origin is used.
void AVornicController::SetNavigationMode(FString NewMode)
{
	FVector Location = FVector::ZeroVector;
	FQuat Rotation = FQuat::Identity;
	if (const USceneComponent* Root = GetPawn() ? GetPawn()->GetRootComponent() : nullptr)
	{
		Location = Root->GetComponentLocation();
		Rotation = Root->GetComponentQuat();
	}
	// The parser recognises only words with a dash, so "VR" is passed as "-VR".
	SetNavigationType(ParseNavigationMode(TEXT("-") + NewMode), Location, Rotation);
}

// The owning side's half of a switch: it corrects the mode to what this machine can do, sets up
// display, input and HUD, and then asks the server to replace the pawn. A dedicated server has
// none of these and leaves at once.
void AVornicController::SetNavigationType(ENavigationMode NavMode, FVector Location, FQuat Rotation)
{
	UWorld* World = GetWorld();
	if (!World || World->GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	// Stored before the local check below, so a listen server also records the start place for its
	// guests' controllers.
	NavigationStartPosition = Location;
	NavigationStartRotation = Rotation;
	// A new pawn ends observing another user (their hidden geometry shows again) and, unless it
	// is the orbiting pawn, investigating.
	if (AVornicCommonCharacter* Observed = ObservedCharacter.Get())
	{
		Observed->SetFirstPersonGeometryHidden(false);
	}
	ObservedCharacter.Reset();
	if (NavMode != ENavigationMode::eMechanical)
	{
		bIsInvestigating = false;
	}
	// On a listen server the controllers of other users stop here, since display, HUD and input
	// mode belong to their own machines.
	if (!IsLocalController())
	{
		return;
	}
	ConsoleCommand(TEXT("vr.EnableMotionControllerLateUpdate 0"), true);
	const bool bHasHMD = HasLocalHMD();
	// The phone-holder headset runtime cannot drive a desktop computer's headset: it is shut down.
	if (bHasHMD && LocalDeviceData().DeviceCategory == EDeviceCategory::eDesktopComputer)
	{
		// Taken by reference, because Reset has to clear the engine's own pointer; resetting a
		// copy would leave the runtime in place.
		TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& XR = GetEngineXRSystem();
		if (XR.IsValid() && XR->GetSystemName() == HMDTYPE_GoogleVR)
		{
			XR.Reset();
		}
	}
	bool bVRFailed = false;
	if ((NavMode == ENavigationMode::eVR || NavMode == ENavigationMode::eVRFPS) && !bHasHMD)
	{
		NavMode = ENavigationMode::eDesktop;
		// Remembered until the HUD has changed to the desktop widget, and the message is shown on
		// top of that.
		bVRFailed = true;
	}
	// A headset that cannot run the standalone-headset pawn walks as a desktop user, in desktop
	// mode, so that placement, teleports and the eye height are the desktop ones.
	if (NavMode == ENavigationMode::eVROculusMobile && !RunsStandaloneHeadsetPawn(LocalDeviceData()))
	{
		NavMode = ENavigationMode::eDesktop;
	}
	// NavigationMode still holds the previous mode here, so this must run before the assignment
	// below. Going from eVR to e360 keeps the display on; going from eDesktop to e360 turns it
	// off.
	const bool bKeepHMD = IsVRNavigationMode(NavMode) || (NavMode == ENavigationMode::e360 && IsVRNavigationMode(NavigationMode));
	if (!bKeepHMD && bHasHMD)
	{
		UHeadMountedDisplayFunctionLibrary::EnableHMD(false);
	}
	// Assigned before UpdateInputMode, which reads the member and takes no argument.
	NavigationMode = NavMode;
	UpdateInputMode();
	if (AVornicHUD* HUD = GetHUD<AVornicHUD>())
	{
		HUD->ShowWidget(NavigationMode);
		if (bVRFailed)
		{
			HUD->ShowInfoBox(NSLOCTEXT("Vornic", "StartVRFailedTitle", "Error"),
				NSLOCTEXT("Vornic", "StartVRFailedText", "Failed To Start VR.\nNo VR Device Found."));
		}
	}
	if (IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(GetPawn()))
	{
		// Ends the outgoing pawn's widget interaction before the server replaces it. The new
		// pawn's is started in the server function or in OnRep_Pawn.
		Character->SetWidgetInteractionActive(false, -1);
	}
	// Sends the corrected mode, not the requested one. With local authority the call runs at once
	// and the event below finds the new pawn; on a client the event comes before the server has
	// answered.
	Server_SetNavigationType(NavigationMode, Location, Rotation);
	NavigationModeChangedEvent.Broadcast(NavigationMode);
}

// Checked on the server before anything is changed, so a refused request leaves the present pawn
// and mode as they were.
bool AVornicController::IsNavigationRequestAllowed(ENavigationMode NavMode, const FVector& Location, const FQuat& Rotation) const
{
	if (Location.ContainsNaN() || Rotation.ContainsNaN())
	{
		UE_LOG(LogVornicNavigation, Warning, TEXT("Navigation request refused: the place is not a finite transform"));
		return false;
	}
	// A mode received over the network can hold any byte value, so it is compared as a number
	// before a switch or cast relies on it.
	if (uint8(NavMode) >= uint8(ENavigationMode::NUM_OF_CHANNELS))
	{
		UE_LOG(LogVornicNavigation, Warning, TEXT("Navigation request refused: mode %d is unknown"), int32(NavMode));
		return false;
	}
	// The director camera renders the host's machine to files and quits: no remote user may ask for it.
	if ((NavMode == ENavigationMode::eDirectorCamera || NavMode == ENavigationMode::eDirectorCamera360) && !IsLocalController())
	{
		UE_LOG(LogVornicNavigation, Warning, TEXT("Navigation request refused: a remote user asked for the director camera"));
		return false;
	}
	return true;
}

// A false result drops the client's connection, so only a non-finite place fails here. An unknown
// mode passes and is refused with a log line in the implementation.
bool AVornicController::Server_SetNavigationType_Validate(ENavigationMode /*NavMode*/, FVector Location, FQuat Rotation)
{
	return !Location.ContainsNaN() && !Rotation.ContainsNaN();
}

// The server's half of a switch. It settles the mode and the place, releases the old pawn, spawns
// and possesses the new one, gives it its view, destroys the old one and finally reports to the
// game mode. NavMode may change on the way, so later steps must read it and not the request.
void AVornicController::Server_SetNavigationType_Implementation(ENavigationMode NavMode, FVector Location, FQuat Rotation)
{
	UWorld* World = GetWorld();
	if (!World || !IsNavigationRequestAllowed(NavMode, Location, Rotation))
	{
		return;
	}
	Client_StopObserving();
	const ENetMode NetMode = World->GetNetMode();
	FVector Offset = FVector::ZeroVector;
	if (NetMode != NM_Standalone && !bMultiPlayerNavMRModeOption)
	{
		// Keeps users of a shared room from being placed on one spot: with PlayerNoH 3 and
		// PlayerNoV 1 the offset is (120, 40, 0).
		Offset = FVector(PlayerNoH * SpawnGridStep, PlayerNoV * SpawnGridStep, 0.0);
	}
	FVector SpawnLocation = VornicSentWithinWorld::HeldPlace(*this, Location) + Offset;
	AVornicViewerGameState* GameState = World->GetGameState<AVornicViewerGameState>();
	// The cached interface belongs to the pawn about to be replaced; it is set again once the new
	// pawn exists.
	CachedCharacterInterface = nullptr;
	if (NavMode == ENavigationMode::eVROculusMobile)
	{
		// The local device as it is now; a remote user's as their machine reported it.
		if (IsLocalController())
		{
			DeviceData = LocalDeviceData();
		}
		if (!RunsStandaloneHeadsetPawn(DeviceData))
		{
			// The same fallback as on the owning side, repeated because the server decides by the
			// device data it holds itself.
			NavMode = ENavigationMode::eDesktop;
		}
	}
	if (NavMode == ENavigationMode::eVROculusMobile && GameState && GameState->StartData.DocumentNavigationMode == ENavigationMode::eMechanical)
	{
		SpawnLocation.Z += 180.0;
	}
	// Only the heading is kept, so a pawn asked for with a tilted view still stands upright.
	const FRotator SpawnRotation(0.0, FRotator::NormalizeAxis(Rotation.Rotator().Yaw), 0.0);
	FActorSpawnParameters Params;
	Params.Owner = this;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;

	// Without a headset the VR modes walk on the desktop; a remote user's own device decides.
	const bool bUserHasHMD = IsLocalController() ? HasLocalHMD() : DeviceData.bHasHMD;
	// A dedicated server keeps the VR mode even for a user whose device reports no headset.
	if ((NavMode == ENavigationMode::eVR || NavMode == ENavigationMode::eVRFPS) && NetMode != NM_DedicatedServer && !bUserHasHMD)
	{
		NavMode = ENavigationMode::eDesktop;
	}
	APawn* OldPawn = GetPawn();
	if (OldPawn)
	{
		// The old pawn is only released here and destroyed after the new one is possessed.
		UnPossess();
	}
	NavigationMode = NavMode;
	if (NavMode == ENavigationMode::eNone)
	{
		SetGameAndUIInput(*this);
		SetShowMouseCursor(true);
	}

	// A local headset's pawn also follows the controllers the XR system reports (HTC wands: Vive).
	UClass* PawnClass = NavMode == ENavigationMode::eVR && IsLocalController()
		? GetVRCharacterClass(DeviceData, AVornicVRCharacter::GetLocalInteractionProfile())
		: GetNavigationPawnClass(NavMode, DeviceData, bIsTouchscreen);
	// These modes ignore the requested place and heading, so neither the grid offset nor the
	// raised height affects them.
	const bool bAtOrigin = NavMode == ENavigationMode::eAR || NavMode == ENavigationMode::eMechanical || NavMode == ENavigationMode::eARMech
		|| NavMode == ENavigationMode::e360;
	FVector Where = bAtOrigin ? FVector::ZeroVector : SpawnLocation;
	// The two director cameras start unrotated; eDirectorCamera360 and eDirectorCamera still use
	// the requested place.
	FRotator Facing = (bAtOrigin || NavMode == ENavigationMode::eDirectorCamera || NavMode == ENavigationMode::eDirectorCamera360)
		? FRotator::ZeroRotator
		: SpawnRotation;
	if (NavMode == ENavigationMode::eVR)
	{
		Where = FVector::ZeroVector;
	}
	if (NavMode == ENavigationMode::eVRMobile)
	{
		Where.Z -= 90.0;
	}
	APawn* NewPawn = PawnClass ? World->SpawnActor<APawn>(PawnClass, Where, Facing, Params) : nullptr;
	if (NewPawn)
	{
		AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(NewPawn);
		if (AVornicVRMobileCharacter* Mobile = NavMode == ENavigationMode::eVRMobile ? Cast<AVornicVRMobileCharacter>(NewPawn) : nullptr)
		{
			// This pawn gets its view before it is possessed; the characters given a view further
			// down get it afterwards.
			Mobile->SetCharacterView(SpawnRotation);
		}
		Possess(NewPawn);
		AVornicVRCharacter* VR = NavMode == ENavigationMode::eVR ? Cast<AVornicVRCharacter>(NewPawn) : nullptr;
		if (VR && (IsLocalController() || GetNetConnection()))
		{
			// The headset pawn stands at the origin and takes the place and view it was asked for
			// (a remote user's on their own machine).
			VR->SetPositionAndView(SpawnLocation, SpawnRotation);
		}
		else if (NavMode == ENavigationMode::eVR && Character)
		{
			// No machine to hand the view to: placed here.
			Character->SetActorLocation(SpawnLocation);
			Character->SetCharacterView(SpawnRotation);
		}
		else if (Character && NavMode != ENavigationMode::eVRMobile && (NavMode == ENavigationMode::eDesktop || NavMode == ENavigationMode::eMobile
				|| NavMode == ENavigationMode::eVRFPS || NavMode == ENavigationMode::eVROculusMobile))
		{
			Character->SetCharacterView(SpawnRotation);
		}
		if (AVornicMechanicalCharacter* Mechanical = Cast<AVornicMechanicalCharacter>(NewPawn))
		{
			Mechanical->FitScene();
		}
		if (NavMode == ENavigationMode::eVRMobile)
		{
			if (DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
			{
				ActivateTouchInterface(nullptr);
				bTouchInterfaceToggled = false;
			}
			SetShowMouseCursor(false);
			SetInputMode(FInputModeGameOnly());
		}
	}
	else
	{
		UE_LOG(LogVornicNavigation, Log, TEXT("Navigation mode %d: no pawn was spawned"), int32(NavMode));
	}
	// Reached also when the spawn failed, so the old pawn goes in that case too and the user is
	// left without one.
	if (IsValid(OldPawn) && OldPawn != NewPawn)
	{
		OldPawn->Destroy();
	}
	// Null when nothing was spawned or the pawn does not implement the interface, as with the
	// engine's default pawn.
	CachedCharacterInterface = Cast<IVornicCharacterInterface>(NewPawn);
	if (CachedCharacterInterface && IsLocalController())
	{
		// Only for a user on this machine; a remote user's client does the same in OnRep_Pawn.
		CachedCharacterInterface->SetWidgetInteractionActive(true, 0);
	}
	const bool bNeedsPlacement = NavMode != ENavigationMode::eAR && NavMode != ENavigationMode::eMechanical && NavMode != ENavigationMode::eARMech
		&& NavMode != ENavigationMode::e360 && NavMode != ENavigationMode::eDirectorCamera360;
	// Without an authored start view the place may be right against a wall, so the pawn is moved
	// clear of it. Modes that stand at the origin and the 360 director camera are left alone.
	if (GameState && !GameState->StartData.bHasStartView && bNeedsPlacement)
	{
		// Must be set before the call, as the loop in NoStartInit runs only while it is true.
		bNoStartPending = true;
		NoStartInit();
	}
	// Advances with each request that gets this far, whether or not a pawn was spawned. From 4 the
	// column becomes 5, which divides by the width, so it returns to 0 and the next row begins.
	++PlayerNoH;
	if (PlayerNoH % SpawnGridWidth == 0)
	{
		PlayerNoH = 0;
		++PlayerNoV;
	}
	if (AVornicViewerGameMode* GameMode = World->GetAuthGameMode<AVornicViewerGameMode>(); IsValid(GameMode))
	{
		// Comes last, so the game mode finds the pawn possessed, placed and cached.
		GameMode->OnPlayerNavigationReady(this);
	}
}

// Moves the pawn step by step until nothing is near the eye in four directions. Each pass probes,
// reacts to the first hit only and starts again from the new place; a pass without a hit ends the
// search.
void AVornicController::NoStartInit()
{
	APawn* MyPawn = GetPawn();
	IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(MyPawn);
	UWorld* World = GetWorld();
	if (!Character || !World)
	{
		bNoStartPending = false;
		return;
	}
	// Enclosed on two sides the pawn could move back and forth for ever: the passes are capped.
	for (int32 Pass = 0; bNoStartPending && Pass < MaxNoStartPasses; ++Pass)
	{
		FVector Eye;
		FRotator View;
		// Read anew in each pass, because the pass before may have moved the pawn.
		Character->GetView(Eye, View);
		const USceneComponent* Root = MyPawn->GetRootComponent();
		const FVector Forward = Root ? Root->GetForwardVector() : FVector::ForwardVector;
		const FVector Right = Root ? Root->GetRightVector() : FVector::RightVector;
		// The order is a priority: an obstacle ahead is dealt with before those at the sides and
		// behind.
		const FVector Directions[] = {Forward, Right, -Right, -Forward};
		// The pawn itself is ignored, since a trace starting at its eye could otherwise hit its
		// own collision.
		FCollisionQueryParams Query(FName(TEXT("NoStartInit")), false, MyPawn);
		bool bMoved = false;
		for (const FVector& Direction : Directions)
		{
			const FVector Probe = Eye + Direction * NoStartProbeDistance;
			FHitResult Hit;
			bool bHit = World->LineTraceSingleByChannel(Hit, Eye, Probe, ECC_WorldStatic, Query);
			if (!bHit)
			{
				// A second, low trace finds obstacles that the one at eye level passes over, such
				// as a bench.
				bHit = World->LineTraceSingleByChannel(Hit, FVector(Eye.X, Eye.Y, NoStartLowProbeHeight),
					FVector(Probe.X, Probe.Y, NoStartLowProbeHeight), ECC_WorldStatic, Query);
			}
			if (bHit)
			{
				// Away from the probe, level, with the pawn's own height kept.
				FVector Away = -Direction;
				Away.Z = 0.0;
				Away = Away.GetSafeNormal();
				// With a wall 30 ahead the target lies 40 back, leaving 70, which is still within
				// the probe's 80. The next pass hits at 70 and steps back 80, leaving 150, and the
				// third finds the way ahead free.
				const FVector Target = FVector(Eye.X, Eye.Y, 0.0) + Away * (Hit.Distance + NoStartClearance);
				SetPawnPositionAndDirection(FVector(Target.X, Target.Y, MyPawn->GetActorLocation().Z + GetEyeHeightOffset(NavigationMode)), View);
				bMoved = true;
				break;
			}
		}
		if (!bMoved)
		{
			bNoStartPending = false;
		}
	}
	// Still true only when the passes ran out; a search that found a free place has cleared it
	// already.
	if (bNoStartPending)
	{
		UE_LOG(LogVornicNavigation, Log, TEXT("No free place found near the start after %d passes"), MaxNoStartPasses);
		bNoStartPending = false;
	}
}

// Starts from game-only input and lets the modes that need a cursor override it. It reads
// NavigationMode and DeviceData, so both must be current before the call.
void AVornicController::UpdateInputMode()
{
	SetInputMode(FInputModeGameOnly());
	const EDeviceCategory Category = DeviceData.DeviceCategory;
	switch (NavigationMode)
	{
	case ENavigationMode::eDesktop:
	case ENavigationMode::eMobile:
		SetShowMouseCursor(false);
		if (Category == EDeviceCategory::eTouchScreen)
		{
			// The controller's SetTouchJoysticksVisible does nothing while this flag is false, so
			// the modes that drop the joysticks clear it.
			bTouchInterfaceToggled = true;
			if (AVornicHUD* HUD = GetHUD<AVornicHUD>())
			{
				HUD->SetTouchJoysticksVisible(true);
			}
		}
		break;
	case ENavigationMode::eAR:
		ActivateTouchInterface(nullptr);
		bTouchInterfaceToggled = false;
		break;
	case ENavigationMode::eVRMobile:
	case ENavigationMode::eVROculusMobile:
		if (Category == EDeviceCategory::eTouchScreen)
		{
			ActivateTouchInterface(nullptr);
			bTouchInterfaceToggled = false;
		}
		else if (Category == EDeviceCategory::eStandaloneHMD)
		{
			SetShowMouseCursor(false);
			SetInputMode(FInputModeGameOnly());
		}
		break;
	case ENavigationMode::eMechanical:
	case ENavigationMode::eARMech:
	case ENavigationMode::e360:
		ActivateTouchInterface(nullptr);
		bTouchInterfaceToggled = false;
		SetShowMouseCursor(true);
		SetGameAndUIInput(*this);
		break;
	// The eVR, eVRFPS, eNone and director camera modes keep the game-only input set above, with
	// the cursor as it was.
	default:
		break;
	}
}

// The client's end of a switch: the pawn spawned by the server arrives here, and the interface
// cached for the former pawn is replaced.
void AVornicController::OnRep_Pawn()
{
	Super::OnRep_Pawn();
	CachedCharacterInterface = Cast<IVornicCharacterInterface>(GetPawn());
	if (CachedCharacterInterface)
	{
		CachedCharacterInterface->SetWidgetInteractionActive(true, 0);
	}
}

void AVornicController::SetFlyMode(bool bFly)
{
	// Outside the desktop character mode the flag is left unchanged too, so the call is not
	// remembered for a later switch.
	if (!HasDesktopCharacterMode())
	{
		return;
	}
	bFlyMode = bFly;
	if (AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(GetPawn()))
	{
		Desktop->SetFlyMode(bFly);
	}
}

void AVornicController::SetExploreMode(bool bExplore)
{
	if (!HasDesktopCharacterMode())
	{
		return;
	}
	bExploreMode = bExplore;
	if (AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(GetPawn()))
	{
		Desktop->SetExploreMode(bExplore);
	}
}

void AVornicController::SetVR360(bool bIn360)
{
	// Stored before the checks, unlike the fly and explore flags, so the value is kept even when
	// no panorama pawn can take it now.
	bVR360 = bIn360;
	if (!HasLocalHMD() || NavigationMode != ENavigationMode::e360)
	{
		return;
	}
	if (AVornic360Character* Pano = Cast<AVornic360Character>(GetPawn()))
	{
		Pano->SetVR360(bIn360);
	}
}

void AVornicController::SetIsTouchscreen(bool bVal)
{
	bIsTouchscreen = bVal;
	// The server spawns the pawn and chooses its class by its own copy of the flag, so a client
	// has to pass the value on. With authority the assignment above is enough.
	if (!HasAuthority())
	{
		Server_SetIsTouchscreen(bVal);
	}
}

void AVornicController::Server_SetIsTouchscreen_Implementation(bool bVal)
{
	bIsTouchscreen = bVal;
}
