// What scene logic changes in how one user sees and moves: speed, field of view, interaction,
// fly and explore navigation, the beam, watching another user, investigating one node; vibration
// by words and QR scanning.
#include "Characters/VornicController.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerInput.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// An actor can still be valid while its destruction is under way, so both are tested.
	bool IsLive(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	bool WordIs(const FString& Word, const TCHAR* Expected) { return Word.Equals(Expected, ESearchCase::IgnoreCase); }
}

// The user's character: the pawn's character interface (refreshing the cache), else the cached one;
// only a live object of the wanted class.
template <typename T>
static T* UserCharacterOf(AVornicController& Controller)
{
	IVornicCharacterInterface* Interface = Controller.GetSimCharacter();
	if (!Interface)
	{
		Interface = Controller.CachedCharacterInterface;
	}
	// The interface pointer is not a UObject pointer, so it is cast across to the object behind
	// it. Null passes through all the casts and comes out as null.
	UObject* Object = dynamic_cast<UObject*>(Interface);
	T* Character = Cast<T>(Object);
	return IsLive(Character) ? Character : nullptr;
}

void AVornicController::SetSpeedMode(const FString& InType)
{
	// The server's copy forwards this to the owning client, where the user's character is steered.
	Client_SetSpeedMode(InType);
}

void AVornicController::Client_SetSpeedMode_Implementation(const FString& InType)
{
	ECharacterSpeedMode Mode;
	if (WordIs(InType, TEXT("Walk")))
	{
		Mode = ECharacterSpeedMode::eWalkSpeed;
	}
	else if (WordIs(InType, TEXT("Jog")))
	{
		Mode = ECharacterSpeedMode::eJogSpeed;
	}
	else if (WordIs(InType, TEXT("Run")))
	{
		Mode = ECharacterSpeedMode::eRunSpeed;
	}
	else
	{
		// An unknown word keeps the present speed. Case does not matter, so "run" works like
		// "Run".
		return;
	}
	if (AVornicCommonCharacter* Character = UserCharacterOf<AVornicCommonCharacter>(*this))
	{
		Character->SetSpeedMode(Mode);
	}
}

void AVornicController::SetSpeedMultiplier(float Multiplier)
{
	// A multiplier that is not a finite, non-negative number would stop or fling the user.
	if (!FMath::IsFinite(Multiplier) || Multiplier < 0.0f)
	{
		return;
	}
	if (AVornicCommonCharacter* Character = UserCharacterOf<AVornicCommonCharacter>(*this))
	{
		Character->SpeedMultiplier = Multiplier;
		// Sets the mode the character already has, so that its speed is worked out again with the
		// new multiplier; the multiplier must be stored first.
		Character->SetSpeedMode(Character->GetSpeedMode());
	}
}

void AVornicController::SetPlayerFOV(float InFOV)
{
	Client_SetPlayerFOV(InFOV);
}

void AVornicController::Client_SetPlayerFOV_Implementation(float InFOV)
{
	IVornicCharacterInterface* Interface = Cast<IVornicCharacterInterface>(GetPawn());
	if (!Interface)
	{
		return;
	}
	float FOV = InFOV;
	// Written as a negated test so that a value that is not a number also falls back. With 0 asked
	// for, a scene value of 75 gives 75, and a scene without a value gives 90.
	if (!(FOV > 0.0f))
	{
		const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
		const float SceneFOV = GameState ? GameState->StartData.FieldOfView : 0.0f;
		FOV = SceneFOV > 0.0f ? SceneFOV : 90.0f;
	}
	// The limits apply to the scene's own value too, not just to the one passed in.
	Interface->SetCameraFOV(FMath::Clamp(FOV, MinPlayerFOV, MaxPlayerFOV));
}

void AVornicController::ShowUserSearch()
{
	Client_ShowUserSearch();
}

void AVornicController::Client_ShowUserSearch_Implementation()
{
	if (AVornicCommonCharacter* Character = UserCharacterOf<AVornicCommonCharacter>(*this))
	{
		Character->ShowSearchMenu();
	}
}

void AVornicController::SetInteractionMode(const FString& Mode)
{
	// Any word not listed below leads back to mode 0, unlike SetSpeedMode, where it changes
	// nothing. The numbers must stay in step with EInteractionMode: "measurement" gives 5.
	EInteractionMode Value = static_cast<EInteractionMode>(0);
	if (WordIs(Mode, TEXT("Drawing")))
	{
		Value = static_cast<EInteractionMode>(7);
	}
	else if (WordIs(Mode, TEXT("Scene Building")))
	{
		Value = static_cast<EInteractionMode>(4);
	}
	else if (WordIs(Mode, TEXT("Measurement")))
	{
		Value = static_cast<EInteractionMode>(5);
	}
	if (AVornicCommonCharacter* Character = UserCharacterOf<AVornicCommonCharacter>(*this))
	{
		Character->SetInteractionMode(Value);
	}
}

void AVornicController::SetUserFlyMode(bool bValue)
{
	// A headset user flies by its own switch; the other characters through the server.
	if (AVornicVRCharacter* VR = UserCharacterOf<AVornicVRCharacter>(*this))
	{
		VR->SetVRFlyMode(bValue);
	}
	else if (AVornicCommonCharacter* Character = UserCharacterOf<AVornicCommonCharacter>(*this))
	{
		Character->Server_SetFlyMode(bValue);
	}
}

void AVornicController::SetUserNavigationMode(const FString& Mode)
{
	const bool bFly = WordIs(Mode, TEXT("Fly"));
	const bool bExplore = WordIs(Mode, TEXT("Explore"));
	// Done before the character is looked up, because ending an investigation changes the
	// navigation type and with it the pawn.
	if (bIsInvestigating)
	{
		EndInvestigate();
	}
	if (AVornicDesktopCharacter* Desktop = UserCharacterOf<AVornicDesktopCharacter>(*this))
	{
		// Both switches are set on each call, so the modes exclude one another: "Explore" turns
		// flying off, and any other word but "Fly" turns both off.
		Desktop->Server_SetFlyMode(bFly);
		Desktop->SetExploreMode(bExplore);
		return;
	}
	// Other characters have no explore mode here, so "Explore" just ends their flying.
	SetUserFlyMode(bFly);
}

void AVornicController::SetUserMovementMode(EMovementMode Mode)
{
	AVornicCommonCharacter* Character = UserCharacterOf<AVornicCommonCharacter>(*this);
	if (UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr)
	{
		// The second argument is the custom sub-mode, which matters only for MOVE_Custom.
		Movement->SetMovementMode(Mode, 0);
	}
}

void AVornicController::SetShowBeam(bool bShow)
{
	// Remembered even when no character is there to show the beam.
	bShowBeam = bShow;
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(GetPawn());
	// The comparison saves a network call when the beam already is as wanted.
	if (IsLive(Character) && Character->IsInteractionLaserBeamVisible() != bShow)
	{
		Character->SetInteractionLaserBeamShown(bShow);
		Character->Clients_SetInteractionLaserBeam(bShow);
	}
}

// Observing ---------------------------------------------------------------------------------------

void AVornicController::ObserveUser(AVornicController* InObservedUser)
{
	if (!IsLive(InObservedUser) || IsCollabProxy())
	{
		return;
	}
	// Peer avatars are handled on this machine directly; an ordinary character goes through the
	// client call below.
	if (AVornicCollabPeerAvatar* PeerAvatar = Cast<AVornicCollabPeerAvatar>(InObservedUser->GetPawn()))
	{
		if (IsLive(ObservedCharacter.Get()))
		{
			ObservedCharacter->SetFirstPersonGeometryHidden(false);
		}
		ObservedCharacter.Reset();
		// The previous avatar is released only if it is a different one, so choosing the same user
		// twice does not switch its observed state off and on.
		if (AVornicCollabPeerAvatar* Previous = ObservedPeerAvatar.Get(); IsLive(Previous) && Previous != PeerAvatar)
		{
			Previous->SetObserved(false);
		}
		ObservedPeerAvatar = PeerAvatar;
		PeerAvatar->SetObserved(true);
		SetViewTargetWithBlend(PeerAvatar);
		return;
	}
	// A pawn of another class becomes null here, and Client_ObserveUser then returns without
	// changing the view.
	Client_ObserveUser(Cast<AVornicCommonCharacter>(InObservedUser->GetPawn()));
}

void AVornicController::StopObserving()
{
	Client_StopObserving();
}

void AVornicController::Client_ObserveUser_Implementation(AVornicCommonCharacter* InObservedCharacter)
{
	if (!IsLive(InObservedCharacter) || IsCollabProxy())
	{
		return;
	}
	// The character watched before gets its first-person geometry back; otherwise it would stay
	// hidden once nobody watches it.
	if (IsLive(ObservedCharacter.Get()) && ObservedCharacter.Get() != InObservedCharacter)
	{
		ObservedCharacter->SetFirstPersonGeometryHidden(false);
	}
	ObservedCharacter = InObservedCharacter;
	InObservedCharacter->SetFirstPersonGeometryHidden(true);
	SetViewTargetWithBlend(InObservedCharacter);
}

// Releases both kinds of target, since this call does not know which one was watched, and then
// returns the view to the user's own pawn.
void AVornicController::Client_StopObserving_Implementation()
{
	if (IsCollabProxy())
	{
		return;
	}
	if (IsLive(ObservedCharacter.Get()))
	{
		ObservedCharacter->SetFirstPersonGeometryHidden(false);
	}
	ObservedCharacter.Reset();
	if (AVornicCollabPeerAvatar* PeerAvatar = ObservedPeerAvatar.Get(); IsLive(PeerAvatar))
	{
		PeerAvatar->SetObserved(false);
	}
	ObservedPeerAvatar.Reset();
	SetViewTargetWithBlend(GetPawn());
}

// Investigating -----------------------------------------------------------------------------------

void AVornicController::StartInvestigate(AVornicTransformNode* Node)
{
	if (!IsLive(Node) || GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	const ENavigationMode Mode = GetViewerMode();
	// Only these modes have a free camera on a flat screen to turn around a node; headset and
	// other modes are left alone.
	if (Mode != ENavigationMode::eMechanical && Mode != ENavigationMode::eDesktop && Mode != ENavigationMode::eMobile)
	{
		return;
	}
	// A user already in mechanical mode skips the saving and the switch. So moving from node to
	// node during an investigation keeps the first starting place, and a user who chose the mode
	// beforehand has nothing to be returned to.
	if (Mode != ENavigationMode::eMechanical)
	{
		const APawn* Before = GetPawn();
		const USceneComponent* Root = Before ? Before->GetRootComponent() : nullptr;
		// Place and mode must be saved before SetNavigationType, after which the pawn is fetched
		// anew.
		PreInvestigateMode = Mode;
		PreInvestigateLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
		PreInvestigateRotation = Root ? Root->GetComponentQuat() : FQuat::Identity;
		const AVornicCommonCharacter* Common = Cast<const AVornicCommonCharacter>(Before);
		// Starts from the eye and not from the pawn's root, so the view does not jump when the
		// mode changes.
		const FVector Start = Common && Common->CameraComponent ? Common->CameraComponent->GetComponentLocation() : PreInvestigateLocation;
		SetNavigationType(ENavigationMode::eMechanical, Start, PreInvestigateRotation);
		bIsInvestigating = true;
		AVornicMechanicalCharacter* Mechanical = Cast<AVornicMechanicalCharacter>(GetPawn());
		const FBox Box = Node->GetOverallBoundingBox();
		if (IsLive(Mechanical) && Box.IsValid)
		{
			const FVector Centre = Box.GetCenter();
			// With the eye at (0, 0, 100) and the centre at (300, 0, 100), the camera looks along
			// X and the target distance is 300.
			const FVector Direction = Centre - Start;
			if (!Direction.IsNearlyZero(0.0001) && Mechanical->GetMechanicalCamera())
			{
				Mechanical->GetMechanicalCamera()->SetWorldRotation(Direction.Rotation());
			}
			// At least 1, so that an eye right at the centre does not give a distance of zero.
			Mechanical->SetTarget(Centre, static_cast<float>(FMath::Max(Direction.Size(), 1.0)), false);
		}
	}
	InvestigatedNode = Node;
	if (AVornicMechanicalCharacter* Mechanical = Cast<AVornicMechanicalCharacter>(GetPawn()))
	{
		Mechanical->FocusToNode(Node);
	}
}

void AVornicController::EndInvestigate()
{
	// Acts only while the investigation's own mechanical view is in use, so a mode the user chose
	// is not overridden.
	if (!bIsInvestigating || GetViewerMode() != ENavigationMode::eMechanical)
	{
		return;
	}
	// Cleared before the mode changes, so a repeated call returns at once.
	bIsInvestigating = false;
	FQuat Rotation = PreInvestigateRotation;
	if (AVornicTransformNode* Node = InvestigatedNode.Get(); IsLive(Node))
	{
		const FBox Box = Node->GetOverallBoundingBox();
		if (Box.IsValid)
		{
			FVector Toward = Box.GetCenter() - PreInvestigateLocation;
			// Flattened so the user stands upright on return. From (0, 0, 0) with the node at (0,
			// 500, 200) the direction is (0, 500, 0), a yaw of 90 degrees.
			Toward.Z = 0.0;
			// A node straight above or below gives no direction, so the saved rotation is kept, as
			// it is when the node is gone.
			if (!(FMath::Abs(Toward.X) <= 0.0001 && FMath::Abs(Toward.Y) <= 0.0001))
			{
				Rotation = Toward.Rotation().Quaternion();
			}
		}
	}
	InvestigatedNode.Reset();
	SetNavigationType(PreInvestigateMode, PreInvestigateLocation, Rotation);
}

bool AVornicController::InputKey(const FInputKeyParams& Params)
{
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(GetPawn());
	if (Params.Key == EKeys::LeftMouseButton && GetNetMode() != NM_DedicatedServer && IsLive(Desktop) && Desktop->IsExploreMode()
		&& Desktop->IsMouseCursorEnabled())
	{
		// The second press of a quick pair arrives as a double click and not as a press, so both
		// hide the cursor while exploring.
		if (Params.Event == IE_Pressed || Params.Event == IE_DoubleClick)
		{
			SetShowMouseCursor(false);
		}
		else if (Params.Event == IE_Released)
		{
			SetShowMouseCursor(true);
			if (Desktop->IsExploreLookHeld())
			{
				// Must be asked before the event goes on to Super below, while the held look still
				// shows in the character's state.
				Desktop->CentreMouseCursor();
			}
		}
	}
	// The event is passed on in every case; the cursor handling above consumes nothing.
	return Super::InputKey(Params);
}

// Vibration by words and QR scanning --------------------------------------------------------------

EControllerHand AVornicController::VibrationHandOf(const FString& Word)
{
	// Any word but "Left" and "Right", the empty one included, means either hand.
	return WordIs(Word, TEXT("Left")) ? EControllerHand::Left : WordIs(Word, TEXT("Right")) ? EControllerHand::Right : EControllerHand::AnyHand;
}

float AVornicController::VibrationPeriodOf(const FString& Word)
{
	// Unknown words count as the lowest step, here and in VibrationStrengthOf, so a misspelt word
	// still vibrates.
	return WordIs(Word, TEXT("High")) ? 1.0f : WordIs(Word, TEXT("Medium")) ? 0.5f : 0.25f;
}

float AVornicController::VibrationStrengthOf(const FString& Word)
{
	return WordIs(Word, TEXT("High")) ? 1.0f : WordIs(Word, TEXT("Medium")) ? 0.75f : 0.5f;
}

void AVornicController::EnableControllerVibration(const FString& InHand, const FString& InFrequency, const FString& InStrength, float InDuration)
{
	// For example "Left", "High", "Medium" and 2 become the left hand, 1.0, 0.75 and 2; the
	// duration is passed on unchecked.
	EnableControllerVibration_Internal(VibrationHandOf(InHand), VibrationPeriodOf(InFrequency), VibrationStrengthOf(InStrength), InDuration);
}

void AVornicController::DisableControllerVibration(const FString& InHand)
{
	DisableControllerVibration_Internal(VibrationHandOf(InHand));
}

static bool CanScanQR(const UObject* Context)
{
	// A peer's replayed event never starts or stops this machine's camera.
	const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(Context);
	// Without an active session there is no peer event, and only the platform decides.
	if (Session && Session->IsApplyingPeerEvent())
	{
		return false;
	}
	// Only a phone camera scanner: a platform that scans by itself does not need the component.
	return UVornicQRDetectionComponent::IsPhoneScanner();
}

void AVornicController::ActivateQRDetection(bool BShowUI, bool ShowQRText, bool bLocalPackageOnly)
{
	if (!CanScanQR(this))
	{
		return;
	}
	QRDetectionComponent = UVornicQRDetectionComponent::GetInstance(this);
	if (!IsValid(QRDetectionComponent))
	{
		// Leaves no pointer to a dying component behind for later calls.
		QRDetectionComponent = nullptr;
		return;
	}
	QRDetectionComponent->SetLocalPackageOnly(bLocalPackageOnly);
	if (BShowUI)
	{
		QRDetectionComponent->ShowUI(ShowQRText);
	}
	// Bound before capturing starts so that the first detection is heard, and bound uniquely so
	// that repeated activation does not report each code twice.
	QRDetectionComponent->OnQRCodeDetected.AddUniqueDynamic(this, &AVornicController::OnQRCodeDetected);
	QRDetectionComponent->StartCapturing();
}

void AVornicController::DeactivateQRDetection()
{
	if (!CanScanQR(this))
	{
		return;
	}
	// Fetched again, because the component may have been replaced or destroyed since activation.
	QRDetectionComponent = UVornicQRDetectionComponent::GetInstance(this);
	if (IsValid(QRDetectionComponent))
	{
		QRDetectionComponent->StopCapturing(true);
	}
}

void AVornicController::OnQRCodeDetected(const TArray<FQRDetection>& QRCodesDetected, const FTransform& NewTrans)
{
	// A detection that arrives while the engine shuts down goes nowhere.
	if (GEngine && QRCodesDetected.Num() > 0)
	{
		// Only the first of several codes in view is reported, together with the one transform
		// given for the detection.
		QRCodeDetectedEvent.Broadcast(QRCodesDetected[0].Text, NewTrans);
	}
}
