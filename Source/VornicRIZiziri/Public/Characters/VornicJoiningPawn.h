// The pawn a networked user holds while joining, until the character of the chosen navigation mode
// replaces it: a grey, darkened view, replicated standing place and view direction, and, in a
// head-mounted display, two hands whose beams can operate the in-world main menu.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "GameFramework/Pawn.h"
#include "InputCoreTypes.h"
#include "VornicJoiningPawn.generated.h"

class AVornicVRActor;
class UCameraComponent;
class UInputAction;
class UInputMappingContext;
class UMotionControllerComponent;
class UVornicInteractionHandler;
class UVornicUserWidget;
class UWidgetInteractionComponent;
struct FInputActionValue;

UCLASS()
class VORNICRIZIZIRI_API AVornicJoiningPawn : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicJoiningPawn();

	static constexpr int32 RightHandId = 3;
	static constexpr int32 LeftHandId = 4;
	// Hit tests of the hands reach this far.
	static constexpr float HandTraceDistance = 100000.0f;
	// The replicated place is approached by this share per second (at most all of it in a frame).
	static constexpr float SmoothingRate = 20.0f;
	// The owning client sends its movement at most this often, and only when it changed.
	static constexpr float MovementSendInterval = 0.01f;
	// A stick must lean further than this to scroll a panel.
	static constexpr float ScrollThreshold = 0.25f;

	UPROPERTY(Replicated)
	UVornicInteractionHandler* InteractionHandler = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContextGamepad = nullptr;
	UPROPERTY()
	USceneComponent* OriginComponent = nullptr;
	UPROPERTY()
	AVornicVRActor* LeftHandController = nullptr;
	UPROPERTY()
	AVornicVRActor* RightHandController = nullptr;
	UPROPERTY()
	UInputAction* IAInteract2 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract3 = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbLeft_X = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbLeft_Y = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbRight_X = nullptr;
	UPROPERTY()
	UInputAction* IAMotionControllerThumbRight_Y = nullptr;
	UPROPERTY()
	UMotionControllerComponent* LeftMotionControllerComp = nullptr;
	UPROPERTY()
	UMotionControllerComponent* RightMotionControllerComp = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	UPROPERTY()
	UCameraComponent* PawnCamera = nullptr;
	// Rotation: where the user looks; translation: where the pawn stands.
	UPROPERTY(ReplicatedUsing = OnRep_ServerMoveUpdate)
	FTransform ServerMovementTransform = FTransform::Identity;
	UPROPERTY()
	UVornicUserWidget* LoadingWidget = nullptr;

	// Refuses non-finite transforms and unnormalised rotations.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendMovement(FTransform MoveTrans);
	UFUNCTION()
	void OnRep_ServerMoveUpdate();

	// Character interface: the hands point (id 3 right, 4 left), the camera views.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	float GetCameraFOV() const override;
	void SetCameraFOV(float FOV) override;
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	AVornicController* GetSimController() const override;
	void SetInteractionMode(EInteractionMode Mode) override;
	EInteractionMode GetInteractionModeType() const override;
	UVornicInteractionMode* GetInteractionMode() const override;

	// Headset presentation: hands spawned on enabling, destroyed on disabling; nothing without a headset.
	void SetVREnabled(bool bEnable);
	bool IsVREnabled() const { return bVREnabled; }
	void CreateMotionControllers();
	void DestroyMotionControllers();
	// A hand actor finished its set-up for the headset.
	void OnControllerSetupCompleted(AVornicVRActor* Hand, EControllerHand Side);
	// The hand may point: interaction is allowed, or its beam is on the main menu.
	bool CanVRInteract(int32 Id);
	UFUNCTION()
	void BeginVRInteraction(int32 Hand);
	UFUNCTION()
	void EndVRInteraction(int32 Hand);
	void OnLeftThumb_X(const FInputActionValue& Value);
	void OnLeftThumb_Y(const FInputActionValue& Value);
	void OnRightThumb_X(const FInputActionValue& Value);
	void OnRightThumb_Y(const FInputActionValue& Value);
	// Scene opening leaves the joining pawn where it is.
	void SetPawnPositionAndView(FVector Location, FVector Direction) { (void)Location; (void)Direction; }
	// The last stick value per hand id (X and Y; a released stick reads 0).
	FVector GetThumbstickAxes(int32 Id) const;
	int32 GetWidgetUserIndex() const { return WidgetUserIndex; }

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;
	void Tick(float DeltaSeconds) override;
	void PossessedBy(AController* NewController) override;
	void NotifyControllerChanged() override;
	// Unpossessed on the server (its user got another pawn), it is destroyed.
	void UnPossessed() override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

private:
	// Adds the keyboard context, and the gamepad one for gamepads and touch screens.
	void AddMappingContexts(AController* ForController) const;
	AVornicVRActor* HandOf(int32 Id) const;
	FTransform MakeMovementTransform() const;
	// Switches the three joining overrides of the camera's look on or off.
	void SetJoiningLook(bool bOn);
	void SetThumbAxis(int32 Id, bool bY, const FInputActionValue& Value);
	// The owning machine's look, cursor, headset and input, once the pawn is controlled here.
	void BeginLocalPlay();
	bool bLocalPlayBegun = false;
	TWeakObjectPtr<AVornicController> LocalOwner;

	int32 WidgetUserIndex = -1;
	bool bVREnabled = false;
	float LastMovementSendTime = 0.0f;
	FTransform LastSentMovement = FTransform::Identity;
	bool bMovementSent = false;
	TMap<int32, FVector> ThumbstickAxes;
};
