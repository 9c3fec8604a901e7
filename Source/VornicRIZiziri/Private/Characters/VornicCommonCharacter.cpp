#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicClientPoseLimits.h"
#include "Characters/VornicCharacterMovementComponent.h"
#include "Characters/VornicPawnModes.h"

#include "VornicVoiceManager.h"
#include "Characters/VornicLocalPlayer.h"
#include "Tools/VornicPreviewLinesActor.h"

#include "Managers/VornicCollabSceneSession.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Components/CapsuleComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshSocket.h"
#include "GameFramework/SpringArmComponent.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInteractionHandler.h"
#include "VavuveRoVedeComponent.h"
#include "Sound/SoundBase.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Managers/VornicHardwareManager.h"

namespace
{
	// Below these magnitudes axis input counts as none (sideways input needs a firmer push).
	constexpr float ForwardDeadZone = 0.1f;
	constexpr float RightDeadZone = 0.4f;
	constexpr float RateDeadZone = 0.1f;
	constexpr float BaseSpeed = 1000.0f;
	constexpr float RunSpeedBonus = 1000.0f;
	// Centimetres per second squared: half the engine's walking braking, so a flying view slows a
	// little more gently than a walking one but stops within a fraction of a second.
	constexpr float FlyingBrakingDeceleration = 1024.0f;
	// Camera height above the capsule centre of a walking character.
	constexpr float WalkingEyeHeight = 84.96f;
	constexpr float WalkingHalfHeight = 90.0f;
	// The name tag floats over a flying user's eye and stands over a walking one's capsule.
	constexpr double FlyingNameTagHeight = 15.0;
	constexpr double WalkingNameTagHeight = 100.0;
	constexpr float SceneBuildingZoomPerInput = -0.075f;

	float DeadZone(float Value, float Zone) { return FMath::Abs(Value) < Zone ? 0.0f : Value; }
}

namespace
{
	// Asks the character's construction for the viewer's movement component under the engine's name.
	const FObjectInitializer& WithVornicMovement()
	{
		static const FObjectInitializer NoInitializer;
		const FObjectInitializer* Current = FObjectInitializer::GetCurrent();
		if (!Current)
		{
			return NoInitializer;
		}
		return Current->SetDefaultSubobjectClass<UVornicCharacterMovementComponent>(ACharacter::CharacterMovementComponentName);
	}
}

AVornicCommonCharacter::AVornicCommonCharacter() : Super(WithVornicMovement())
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	// Every connection keeps every user relevant, however far away.
	NetCullDistanceSquared = 3.4028235e38f;
	// The default avatar is for the other machines of a room: standalone worlds and the class
	// default object get none of it.
	const bool bNetworked = !HasAnyFlags(RF_ClassDefaultObject) && GetNetMode() != NM_Standalone;

	UCapsuleComponent* Capsule = GetCapsuleComponent();
	if (Capsule)
	{
		Capsule->InitCapsuleSize(12.5f, WalkingHalfHeight);
		Capsule->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
		Capsule->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
		Capsule->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
	}
	BodyBlockComponent = CreateDefaultSubobject<UCapsuleComponent>(TEXT("CharacterBlockerComponent"));
	BodyBlockComponent->SetupAttachment(GetRootComponent());
	BodyBlockComponent->InitCapsuleSize(20.0f, WalkingHalfHeight);
	BodyBlockComponent->SetVisibility(true);
	BodyBlockComponent->SetHiddenInGame(true);
	BodyBlockComponent->SetCollisionObjectType(ECC_Pawn);
	BodyBlockComponent->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	BodyBlockComponent->SetCollisionResponseToAllChannels(ECR_Block);
	BodyBlockComponent->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);

	OriginComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
	OriginComponent->SetupAttachment(GetRootComponent());
	OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, WalkingEyeHeight));
	CameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("CameraComponent"));
	CameraComponent->SetupAttachment(OriginComponent);
	CameraComponent->bLockToHmd = false;
	CameraComponent->SetUsePawnControlRotation(true);
	CameraComponent->SetIsReplicated(false);
	// No motion blur in the user's own view, should a scene switch the override on.
	CameraComponent->PostProcessSettings.MotionBlurAmount = 0.0f;

	UStaticMesh* Sphere = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Engine/BasicShapes/Sphere.Sphere'"), nullptr, LOAD_NoWarn);
	SphereTargetComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("SphereTargetComponent"));
	SphereTargetComponent->SetupAttachment(OriginComponent);
	SphereTargetComponent->SetStaticMesh(Sphere);
	SphereTargetComponent->SetWorldScale3D(FVector(0.03));
	SphereTargetComponent->SetVisibility(false, true);
	SphereTargetComponent->SetTranslucentSortPriority(60);
	SphereTargetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	UStaticMeshComponent* Occlusion = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("OcclusionSphereComponent"));
	Occlusion->SetupAttachment(SphereTargetComponent);
	Occlusion->SetStaticMesh(Sphere);
	Occlusion->SetVisibility(false, true);
	Occlusion->SetCastShadow(false);
	Occlusion->SetRenderInMainPass(false);
	Occlusion->SetCollisionEnabled(ECollisionEnabled::NoCollision);

	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->SetUpdatedComponent(Capsule);
		Movement->bOrientRotationToMovement = false;
		Movement->bUseControllerDesiredRotation = false;
		Movement->RotationRate = FRotator(0.0, 640.0, 0.0);
		Movement->SetPlaneConstraintEnabled(true);
		Movement->bSnapToPlaneAtStart = true;
		Movement->bAutoRegisterUpdatedComponent = true;
		// Flying stops when the keys are let go (the engine flies on without braking): a tap of a
		// move key moves the view about one step.
		Movement->BrakingDecelerationFlying = FlyingBrakingDeceleration;
	}
	// The engine character's body mesh: never in the way; in a room its owner does not see it.
	if (USkeletalMeshComponent* Body = GetMesh())
	{
		Body->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		if (bNetworked)
		{
			Body->SetOwnerNoSee(true);
			Body->SetRelativeScale3D(FVector(1.3));
		}
	}
	if (bNetworked)
	{
		UStaticMesh* HeadMesh = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/Props/MUHead.MUHead'"), nullptr, LOAD_NoWarn);
		UStaticMesh* BodyMeshAsset = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/Props/MUBody.MUBody'"), nullptr, LOAD_NoWarn);
		PlayerMaterial = LoadObject<UMaterial>(nullptr, TEXT("Material'/Game/Props/Alpha_Joints_MAT.Alpha_Joints_MAT'"), nullptr, LOAD_NoWarn);
		static UClass* const NameWidgetClass = LoadClass<UVornicUserAvatarName>(nullptr, TEXT("/Game/VornicGUI/VornicMultiPlayerName.VornicMultiPlayerName_C"));
		AvatarNameWidgetClass = NameWidgetClass;

		CharacterHead = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("CharacterHead"));
		CharacterHead->SetupAttachment(CameraComponent);
		CharacterHead->SetStaticMesh(HeadMesh);
		CharacterHead->SetRelativeLocation(FVector::ZeroVector);
		CharacterHead->SetRelativeScale3D(FVector(1.0));
		CharacterHead->SetOwnerNoSee(true);
		CharacterHead->SetCollisionObjectType(ECC_Pawn);
		CharacterHead->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		const double HeadOriginZ = HeadMesh ? HeadMesh->GetBounds().Origin.Z : 0.0;
		CharacterHead->AddLocalOffset(FVector(0.0, 0.0, -(HeadOriginZ + 12.0)));
		// The name tag sits 25 cm over the top of the head.
		const UStaticMeshSocket* HeadTop = HeadMesh ? HeadMesh->FindSocket(TEXT("Top")) : nullptr;
		const FVector NameTagLocation = (HeadTop ? HeadTop->RelativeLocation : FVector::ZeroVector) + FVector(0.0, 0.0, 25.0);

		HeadSpringArmComponent = CreateDefaultSubobject<USpringArmComponent>(TEXT("HeadSpringArmComponent"));
		HeadSpringArmComponent->SetupAttachment(CharacterHead);
		HeadSpringArmComponent->SetRelativeLocation(FVector::ZeroVector);
		HeadSpringArmComponent->TargetArmLength = 0.0f;
		HeadSpringArmComponent->bDoCollisionTest = false;
		HeadSpringArmComponent->bUsePawnControlRotation = false;
		HeadSpringArmComponent->bInheritPitch = false;
		HeadSpringArmComponent->bInheritYaw = true;
		HeadSpringArmComponent->bInheritRoll = false;

		CharacterBody = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("CharacterBody"));
		CharacterBody->SetupAttachment(HeadSpringArmComponent);
		CharacterBody->SetStaticMesh(BodyMeshAsset);
		const UStaticMeshSocket* BodyTop = BodyMeshAsset ? BodyMeshAsset->FindSocket(TEXT("Top")) : nullptr;
		CharacterBody->SetRelativeLocation(BodyTop ? -BodyTop->RelativeLocation : FVector::ZeroVector);
		CharacterBody->SetRelativeScale3D(FVector(1.0));
		CharacterBody->SetOwnerNoSee(true);
		CharacterBody->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		if (PlayerMaterial)
		{
			PlayerMaterialDynamic = UMaterialInstanceDynamic::Create(PlayerMaterial, this, TEXT("PlayerMaterialDynamic"));
		}
		if (PlayerMaterialDynamic)
		{
			PlayerMaterialDynamic->SetVectorParameterValue(TEXT("Color"), FLinearColor(FColor::Yellow));
			CharacterBody->SetMaterial(0, PlayerMaterialDynamic);
		}

		PlayerNameText = CreateDefaultSubobject<UWidgetComponent>(TEXT("AvatarName"));
		PlayerNameText->SetupAttachment(GetRootComponent());
		PlayerNameText->SetRelativeLocation(NameTagLocation);
		PlayerNameText->SetWorldScale3D(FVector(0.06));
		PlayerNameText->SetMobility(EComponentMobility::Movable);
		PlayerNameText->SetDrawSize(FVector2D(5000.0, 5000.0));
		PlayerNameText->SetBlendMode(EWidgetBlendMode::Masked);
		PlayerNameText->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		PlayerNameText->SetTwoSided(true);
		PlayerNameText->SetOwnerNoSee(true);

		// A remote user's default avatar stays hidden for a local user who hides avatars.
		const AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
		if (First && First->GetMultiplayerHideAvatar() && !IsLocallyControlled())
		{
			CharacterHead->SetVisibility(false);
			CharacterBody->SetVisibility(false);
		}
	}

	SpeechComponent = CreateDefaultSubobject<UVavuveRoVedeComponent>(TEXT("SpeechComponent"));
	FootstepSound = LoadObject<USoundBase>(nullptr, TEXT("SoundWave'/Game/SoundFiles/FootstepSound.FootstepSound'"), nullptr, LOAD_NoWarn);

	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));
	InteractionHandler->SetIsReplicated(true);
	InteractionHandler->SetOverlaps({0});
	InteractionHandler->SetInteractions({0, 2});
	InteractionHandler->SetInteractionFlags(2, 0);

	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;
	WidgetInteraction->SetAutoActivate(false);

	PreviewPlane = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("PreviewPlane"));
	PreviewPlane->SetupAttachment(CameraComponent);
	PreviewPlane->SetRelativeLocationAndRotation(FVector(50.0, 0.0, 15.5), FRotator(0.0, 90.0, 90.0));
	PreviewPlane->SetAbsolute(false, false, true);
	PreviewPlane->SetWorldScale3D(FVector(0.04, 0.02, 1.0));
	PreviewPlane->SetVisibility(false);
	PreviewPlane->SetTranslucentSortPriority(100);
	PreviewPlane->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/Props/Plane.Plane'"), nullptr, LOAD_NoWarn));
	PreviewPlane->SetMaterial(0, LoadObject<UMaterialInterface>(nullptr, TEXT("Material'/Game/VornicGUI/GUIMat.GUIMat'"), nullptr, LOAD_NoWarn));
	PreviewPlane->SetCollisionEnabled(ECollisionEnabled::NoCollision);

	CameraSpringArmComponent = CreateDefaultSubobject<USpringArmComponent>(TEXT("CameraSpringArmComponent"));
	CameraSpringArmComponent->SetupAttachment(CameraComponent);
	CameraSpringArmComponent->TargetArmLength = 0.0f;
	CameraSpringArmComponent->bDoCollisionTest = false;
	CameraSpringArmComponent->bUsePawnControlRotation = false;
	CameraSpringArmComponent->bInheritPitch = false;
	CameraSpringArmComponent->bInheritYaw = true;
	CameraSpringArmComponent->bInheritRoll = false;

	TargetSphereBaseMaterial = LoadObject<UMaterial>(nullptr,
		TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_TargetMat_Sphere.M_TargetMat_Sphere'"), nullptr, LOAD_NoWarn);

	// The mapping contexts, then the actions in the order of their fields.
	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	InputMappingContextGamepad = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input_Gamepad"));
	IAMoveForward = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MoveForward"));
	IAMoveRight = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MoveRight"));
	IAMouseWheel = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Scroll"));
	IATurn = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Turn"));
	IATurnRate = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_TurnRate"));
	IALookUp = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_LookUp"));
	IALookUpRate = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_LookUpRate"));
	IASpaceMouseTranslate = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Translate"));
	IASpaceMouseRotate = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Rotate"));
	IASpaceMouseFit = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Fit"));
	IAGripEvent = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_GripEvent"));
	IAGripLeftEvent = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_GripLeftEvent"));
	IAGripRightEvent = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_GripRightEvent"));
	IAGrab = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Grab"));
	IAJump = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Jump"));
	IARun = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Run"));
	IAInteract0 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact0"));
	IAInteract1 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact1"));
	IAToggleCharacterSpeed = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleCharacterSpeed"));
	IAToggleUnits = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleUnits"));
	IACollision = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Collision"));
	IAToggleHubMenu = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleHubMenu"));
	IAMiddleMouseButton = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MiddleMouseButton"));
	IAToggleAdjacentObjects = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleAdjacentObjects"));
	IADefaultMode = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_DefaultMode"));
	IADrawingMode = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_DrawingMode"));
	IALargeSceneNavigation = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_LargeSceneNavigation"));
	IASceneStateList = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_SceneStateList"));
	IAMeasurmentMode = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MeasurmentMode"));
	IASceneBuilding = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_SceneBuilding"));
}

void AVornicCommonCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	AddInputMappingContext();
	const ETriggerEvent Triggered = ETriggerEvent::Triggered;
	const ETriggerEvent Started = ETriggerEvent::Started;
	const ETriggerEvent Completed = ETriggerEvent::Completed;
	Input->BindAction(IAMoveForward, Triggered, this, &AVornicCommonCharacter::OnMoveForwardAction);
	Input->BindAction(IAMoveRight, Triggered, this, &AVornicCommonCharacter::OnMoveRightAction);
	Input->BindAction(IAMouseWheel, Triggered, this, &AVornicCommonCharacter::OnMouseWheelAction);
	Input->BindAction(IATurn, Triggered, this, &AVornicCommonCharacter::OnTurnAction);
	Input->BindAction(IATurnRate, Triggered, this, &AVornicCommonCharacter::OnTurnRateAction);
	Input->BindAction(IALookUp, Triggered, this, &AVornicCommonCharacter::OnLookUpAction);
	Input->BindAction(IALookUpRate, Triggered, this, &AVornicCommonCharacter::OnLookUpRateAction);
	if (IASpaceMouseTranslate && IASpaceMouseRotate)
	{
		Input->BindAction(IASpaceMouseTranslate, Triggered, this, &AVornicCommonCharacter::OnSpaceMouseTranslateAction);
		Input->BindAction(IASpaceMouseRotate, Triggered, this, &AVornicCommonCharacter::OnSpaceMouseRotateAction);
	}
	if (IASpaceMouseFit)
	{
		Input->BindAction(IASpaceMouseFit, Started, this, &AVornicCommonCharacter::SpaceMouseFit);
	}
	Input->BindAction(IAGripEvent, Started, this, &AVornicCommonCharacter::OnGripBtnPressed);
	Input->BindAction(IAGripLeftEvent, Started, this, &AVornicCommonCharacter::OnGripLeftBtnPressed);
	Input->BindAction(IAGripRightEvent, Started, this, &AVornicCommonCharacter::OnGripRightBtnPressed);
	Input->BindAction(IAGripEvent, Completed, this, &AVornicCommonCharacter::OnGripBtnReleased);
	Input->BindAction(IAGripLeftEvent, Completed, this, &AVornicCommonCharacter::OnGripLeftBtnReleased);
	Input->BindAction(IAGripRightEvent, Completed, this, &AVornicCommonCharacter::OnGripRightBtnReleased);
	Input->BindAction(IAGrab, Started, this, &AVornicCommonCharacter::BeginSceneBuildingZooming);
	Input->BindAction(IAGrab, Completed, this, &AVornicCommonCharacter::EndSceneBuildingZooming);
	Input->BindAction(IAJump, Started, this, &AVornicCommonCharacter::OnJumpStart);
	Input->BindAction(IAJump, Completed, this, &AVornicCommonCharacter::OnJumpStop);
	Input->BindAction(IARun, Started, this, &AVornicCommonCharacter::OnRunStart);
	Input->BindAction(IARun, Completed, this, &AVornicCommonCharacter::OnRunStop);
	AddInteractionBinding(Input, IAInteract0, 0);
	AddInteractionBinding(Input, IAInteract1, 2);
	Input->BindAction(IAToggleCharacterSpeed, Completed, this, &AVornicCommonCharacter::OnToggleCharacterSpeed);
	Input->BindAction(IAToggleUnits, Completed, this, &AVornicCommonCharacter::ToggleMeasurementUnits);
	Input->BindAction(IACollision, Completed, this, &AVornicCommonCharacter::ToggleSceneBuildingCollision);
	BindEnableModesInput(Input);
}

void AVornicCommonCharacter::AddInteractionBinding(UInputComponent* PlayerInputComponent, const UInputAction* Action, int32 InteractionId)
{
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input || !Action)
	{
		return;
	}
	Input->BindAction(Action, ETriggerEvent::Started, this, &AVornicCommonCharacter::BeginInteraction, InteractionId);
	Input->BindAction(Action, ETriggerEvent::Completed, this, &AVornicCommonCharacter::EndInteraction, InteractionId);
}

void AVornicCommonCharacter::AddInputMappingContext(AController* ForController)
{
	const AVornicController* Player = Cast<AVornicController>(ForController ? ForController : GetController());
	const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	UEnhancedInputLocalPlayerSubsystem* Subsystem = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (!Subsystem)
	{
		return;
	}
	// This pawn's contexts replace those of the pawn before it.
	Subsystem->ClearAllMappings();
	if (InputMappingContext)
	{
		Subsystem->AddMappingContext(InputMappingContext, 0);
	}
	if (InputMappingContextGamepad && (Player->bGamepadEnabled || FVornicHardwareManager::IsTouchScreenMode(true)))
	{
		Subsystem->AddMappingContext(InputMappingContextGamepad, 1);
	}
}

void AVornicCommonCharacter::OnMoveForwardAction(const FInputActionValue& Value)
{
	MoveCharacterForward(Value.Get<float>());
}

void AVornicCommonCharacter::OnMoveRightAction(const FInputActionValue& Value)
{
	MoveCharacterRight(Value.Get<float>());
}

void AVornicCommonCharacter::OnTurnAction(const FInputActionValue& Value)
{
	Turn(Value.Get<float>());
}

void AVornicCommonCharacter::OnTurnRateAction(const FInputActionValue& Value)
{
	TurnRate(Value.Get<float>());
}

void AVornicCommonCharacter::OnLookUpAction(const FInputActionValue& Value)
{
	LookUp(Value.Get<float>());
}

void AVornicCommonCharacter::OnLookUpRateAction(const FInputActionValue& Value)
{
	LookUpRate(Value.Get<float>());
}

void AVornicCommonCharacter::OnMouseWheelAction(const FInputActionValue& Value)
{
	OnMouseWheel(Value.Get<float>());
}

void AVornicCommonCharacter::OnMouseWheel(float Value)
{
	if (Value != 0.0f && InteractionHandler)
	{
		InteractionHandler->ScrollGui(Value, 0);
	}
}

void AVornicCommonCharacter::NotifyControllerChanged()
{
	Super::NotifyControllerChanged();
	if (InteractionHandler)
	{
		InteractionHandler->RefreshLocalControl();
	}
}

void AVornicCommonCharacter::OnRep_Controller()
{
	Super::OnRep_Controller();
	if (InteractionHandler)
	{
		InteractionHandler->RefreshLocalControl();
	}
}

bool AVornicCommonCharacter::IsFlying() const
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	return Movement && Movement->MovementMode == MOVE_Flying;
}

void AVornicCommonCharacter::SetFlyMode(bool bFly)
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	UCapsuleComponent* Capsule = GetCapsuleComponent();
	bFlying = bFly;
	if (Movement && Capsule && CameraComponent)
	{
		const FVector Eye = CameraComponent->GetComponentLocation();
		const float Radius = Capsule->GetUnscaledCapsuleRadius();
		if (bFly)
		{
			// A flying user is a small sphere at the eye, without a body.
			if (CharacterBody)
			{
				CharacterBody->SetVisibility(false, false);
			}
			Movement->bCheatFlying = true;
			Movement->SetMovementMode(MOVE_Flying);
			Capsule->SetCapsuleSize(Radius, 0.0f);
			SetActorLocation(Eye, false, nullptr, ETeleportType::TeleportPhysics);
			CameraComponent->SetWorldLocation(Eye);
			if (PlayerNameText)
			{
				PlayerNameText->SetWorldLocation(Eye + FVector(0.0, 0.0, FlyingNameTagHeight));
			}
			Capsule->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
			if (bFlyThrough)
			{
				Capsule->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
				Capsule->SetCollisionResponseToAllChannels(ECR_Overlap);
				Capsule->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
				Capsule->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
			}
		}
		else
		{
			if (CharacterBody)
			{
				CharacterBody->SetVisibility(true, false);
			}
			Movement->bCheatFlying = false;
			Movement->SetMovementMode(MOVE_Walking);
			Capsule->SetCapsuleSize(Radius, WalkingHalfHeight);
			SetActorLocation(Eye - FVector(0.0, 0.0, WalkingEyeHeight), false, nullptr, ETeleportType::TeleportPhysics);
			if (PlayerNameText)
			{
				PlayerNameText->SetRelativeLocation(FVector(0.0, 0.0, WalkingNameTagHeight));
			}
			Capsule->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
			CameraComponent->SetWorldLocation(Eye);
		}
	}
}

void AVornicCommonCharacter::OnRep_Flying()
{
	SetFlyMode(bFlying);
}

bool AVornicCommonCharacter::Server_SetFlyMode_Validate(bool /*bFly*/)
{
	return true;
}

void AVornicCommonCharacter::Server_SetFlyMode_Implementation(bool bFly)
{
	SetFlyMode(bFly);
	OnFlyModeChanged.Broadcast(this, bFly);
}

void AVornicCommonCharacter::EnableGravity(bool bEnable)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = bEnable ? 1.0f : 0.0f;
	}
	Server_EnableGravity(bEnable);
}

void AVornicCommonCharacter::Server_EnableGravity_Implementation(bool bEnable)
{
	Multicast_EnableGravity(bEnable);
}

void AVornicCommonCharacter::Multicast_EnableGravity_Implementation(bool bEnable)
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = bEnable ? 1.0f : 0.0f;
	}
}

void AVornicCommonCharacter::TeleportToLocation(const FTransform& Transform)
{
	SetActorLocation(Transform.GetLocation(), false, nullptr, ETeleportType::TeleportPhysics);
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->GravityScale = 0.0f;
		Server_EnableGravity(false);
		Movement->Velocity = FVector::ZeroVector;
		Movement->StopMovementImmediately();
	}
}

void AVornicCommonCharacter::RestoreGravityForMovement()
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (Movement && Movement->GravityScale == 0.0f)
	{
		Movement->GravityScale = 1.0f;
		Server_EnableGravity(true);
	}
}

FRotator AVornicCommonCharacter::GetMovementReferenceRotation() const
{
	const FRotator View = CameraComponent ? CameraComponent->GetComponentRotation() : GetActorRotation();
	return IsFlying() ? View : FRotator(0.0, View.Yaw, 0.0);
}

void AVornicCommonCharacter::MoveCharacterForward(float Value)
{
	RestoreGravityForMovement();
	Value = DeadZone(Value, ForwardDeadZone);
	AddMovementInput(GetMovementReferenceRotation().Quaternion().GetForwardVector(), Value);
}

void AVornicCommonCharacter::MoveCharacterRight(float Value)
{
	RestoreGravityForMovement();
	Value = DeadZone(Value, RightDeadZone);
	AddMovementInput(GetMovementReferenceRotation().Quaternion().GetRightVector(), Value);
}

void AVornicCommonCharacter::Turn(float Value)
{
	if (CameraComponent)
	{
		CameraComponent->SetUsePawnControlRotation(true);
	}
	if (IsLookBlocked() || bSceneBuildingZoom)
	{
		return;
	}
	AddControllerYawInput(Value);
	AttachedViewInputRotation.Yaw += Value;
}

void AVornicCommonCharacter::LookUp(float Value)
{
	if (CameraComponent)
	{
		CameraComponent->SetUsePawnControlRotation(true);
	}
	if (bSceneBuildingZoom)
	{
		SceneBuildingZoomValue += Value * SceneBuildingZoomPerInput;
		return;
	}
	if (IsLookBlocked())
	{
		return;
	}
	AddControllerPitchInput(Value);
	AttachedViewInputRotation.Pitch -= Value;
}

void AVornicCommonCharacter::TurnRate(float Value)
{
	if (IsLookBlocked() || bSceneBuildingZoom)
	{
		return;
	}
	const UWorld* World = GetWorld();
	AddControllerYawInput(DeadZone(Value, RateDeadZone) * BaseTurnRate * (World ? World->GetDeltaSeconds() : 0.0f));
}

void AVornicCommonCharacter::LookUpRate(float Value)
{
	Value = DeadZone(Value, RateDeadZone);
	if (bSceneBuildingZoom)
	{
		SceneBuildingZoomValue += Value * SceneBuildingZoomPerInput;
		return;
	}
	if (IsLookBlocked())
	{
		return;
	}
	const UWorld* World = GetWorld();
	AddControllerPitchInput(Value * BaseLookUpRate * (World ? World->GetDeltaSeconds() : 0.0f));
}

void AVornicCommonCharacter::SetCharacterView(FRotator Rotation)
{
	// The view of a character driven from another machine is that machine's: it turns there.
	if (HasAuthority() && !IsLocallyControlled())
	{
		Client_SetCharacterView(Rotation);
		return;
	}
	if (AController* MyController = GetController())
	{
		MyController->SetControlRotation(Rotation);
	}
}

void AVornicCommonCharacter::Client_SetCharacterView_Implementation(FRotator NewView)
{
	// Without a connection to an owner the call runs on the authority itself: the view is set here
	// rather than asked for again.
	if (HasAuthority() && !IsLocallyControlled())
	{
		if (AController* MyController = GetController())
		{
			MyController->SetControlRotation(NewView);
		}
		return;
	}
	SetCharacterView(NewView);
}

UWidgetInteractionComponent* AVornicCommonCharacter::GetWidgetInteraction(int32 PointerId) const
{
	(void)PointerId;
	return WidgetInteraction;
}

void AVornicCommonCharacter::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	VornicPawnModes::SetWidgetPointerActive(WidgetInteraction, bActive, UserIndex);
}

void AVornicCommonCharacter::SetSpeedMode(ECharacterSpeedMode Mode)
{
	SpeedMode = Mode;
	switch (Mode)
	{
	case ECharacterSpeedMode::eWalkSpeed:
		WalkSpeedFactor = SpeedMultiplier * 0.15f;
		break;
	case ECharacterSpeedMode::eJogSpeed:
		WalkSpeedFactor = SpeedMultiplier * 0.4f;
		break;
	case ECharacterSpeedMode::eRunSpeed:
		WalkSpeedFactor = SpeedMultiplier * 1.0f;
		break;
	}
	ApplySpeeds();
	if (!HasAuthority())
	{
		Server_SetSpeedMode(Mode);
	}
}

void AVornicCommonCharacter::ApplySpeeds()
{
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		const float Speed = WalkSpeedFactor * BaseSpeed + (bIsRunning ? RunSpeedBonus : 0.0f);
		Movement->MaxWalkSpeed = Speed;
		Movement->MaxFlySpeed = Speed;
	}
	UWorld* World = GetWorld();
	if (APlayerController* First = VornicLocalPlayer::GetController(World))
	{
		First->SetDeprecatedInputYawScale(LookSpeedFactor * 1.75f);
		First->SetDeprecatedInputPitchScale(LookSpeedFactor * -1.75f);
	}
}

void AVornicCommonCharacter::OnToggleCharacterSpeed()
{
	SetSpeedMode(SpeedMode == ECharacterSpeedMode::eWalkSpeed ? ECharacterSpeedMode::eJogSpeed : ECharacterSpeedMode::eWalkSpeed);
}

void AVornicCommonCharacter::OnRunStart()
{
	bIsRunning = true;
	ApplySpeeds();
	if (!HasAuthority())
	{
		Server_SetIsRunning(true);
	}
}

void AVornicCommonCharacter::OnRunStop()
{
	bIsRunning = false;
	ApplySpeeds();
	if (!HasAuthority())
	{
		Server_SetIsRunning(false);
	}
}

bool AVornicCommonCharacter::Server_SetIsRunning_Validate(bool /*bRunning*/)
{
	return true;
}

void AVornicCommonCharacter::Server_SetIsRunning_Implementation(bool bRunning)
{
	bIsRunning = bRunning;
	ApplySpeeds();
}

bool AVornicCommonCharacter::Server_SetSpeedMode_Validate(ECharacterSpeedMode Mode)
{
	return Mode == ECharacterSpeedMode::eWalkSpeed || Mode == ECharacterSpeedMode::eJogSpeed || Mode == ECharacterSpeedMode::eRunSpeed;
}

void AVornicCommonCharacter::Server_SetSpeedMode_Implementation(ECharacterSpeedMode Mode)
{
	SetSpeedMode(Mode);
}

bool AVornicCommonCharacter::MeasureHandBodyVelocity(UPrimitiveComponent* Body, FVector& OutVelocity)
{
	if (!Body)
	{
		return false;
	}
	if (FBodyInstance* Instance = Body->GetBodyInstance(); Instance && !Instance->bUpdateKinematicFromSimulation)
	{
		Instance->SetUpdateKinematicFromSimulation(true);
	}
	OutVelocity = Body->GetPhysicsLinearVelocity();
	return !OutVelocity.ContainsNaN();
}

bool AVornicCommonCharacter::SendHandVelocityIfChanged(FPhysicsHandInfo& Record, const FVector& Velocity, int32 HandId)
{
	if (Velocity.Equals(Record.HandVelocity, 0.0001))
	{
		return false;
	}
	Record.HandVelocity = Velocity;
	Server_SendHandVelocity(Velocity, HandId);
	return true;
}

bool AVornicCommonCharacter::Server_SendHandVelocity_Validate(FVector NewVelocity, int32 /*InteractionID*/)
{
	return !NewVelocity.ContainsNaN();
}

void AVornicCommonCharacter::Server_SendHandVelocity_Implementation(FVector NewVelocity, int32 InteractionID)
{
	FPhysicsHandInfo* Record = PhysicsHands.Find(InteractionID);
	if (!Record || NewVelocity.ContainsNaN())
	{
		return;
	}
	// A released node never leaves faster than the cap, whatever the hand reported.
	Record->HandVelocity = NewVelocity.GetClampedToMaxSize(VornicClientPoseLimits::MaxHandSpeed());
}

void AVornicCommonCharacter::OnJumpStart()
{
	if (bJumpEnabled)
	{
		Jump();
	}
}

void AVornicCommonCharacter::OnJumpStop()
{
	StopJumping();
}

bool AVornicCommonCharacter::IsInteractionAllowed() const
{
	const AVornicController* Controller = Cast<AVornicController>(GetController());
	return !Controller || Controller->IsInteractionEnabled();
}

void AVornicCommonCharacter::BeginSceneBuildingZooming()
{
	// Only a node being moved is zoomed: without one the view keeps turning while the key is held.
	if (IsInteractionAllowed() && InteractionHandler && InteractionHandler->IsSceneBuildingInteracting())
	{
		bSceneBuildingZoom = true;
	}
}

void AVornicCommonCharacter::EndSceneBuildingZooming()
{
	if (IsInteractionAllowed())
	{
		bSceneBuildingZoom = false;
	}
}

float AVornicCommonCharacter::GetCameraFOV() const
{
	return IsValid(CameraComponent) ? CameraComponent->FieldOfView : 65.0f;
}

void AVornicCommonCharacter::SetCameraFOV(float FOV)
{
	if (CameraComponent)
	{
		CameraComponent->SetFieldOfView(FOV);
	}
}

bool AVornicCommonCharacter::GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 /*InteractionId*/)
{
	FVector Location;
	FRotator Rotation;
	GetView(Location, Rotation);
	OutInfo.MovePosition = Location;
	OutInfo.MoveDirection = Rotation.Quaternion().RotateVector(FVector::ForwardVector);
	OutInfo.bUseMoveMotion = false;
	OutInfo.DistanceFactor = SceneBuildingZoomValue;
	SceneBuildingZoomValue = 0.0f;
	OutInfo.BeamDrawPercent = 0.4f;
	return true;
}

void AVornicCommonCharacter::BeginPlay()
{
	Super::BeginPlay();
	BeginPlayBindings();
	ApplySpeeds();
	if (USceneComponent* Root = GetRootComponent())
	{
		LastSafeLocation = Root->GetComponentLocation();
	}
	if (AVornicViewerGameState* ViewerState = GetViewerGameState())
	{
		// Half a storey below the scene's lowest point a falling user has left it.
		UVornicViewerSceneManager* Scene = ViewerState->GetSceneManager();
		LowestAllowedHeight = static_cast<float>((Scene ? Scene->GetSceneBound().Min.Z : 0.0) - 500.0);
		// The scene's field of view, once a scene with one has opened: before that it is 0, which
		// would leave a camera that shows nothing.
		if (ViewerState->StartData.FieldOfView > 0.0f)
		{
			SetCameraFOV(ViewerState->StartData.FieldOfView);
		}
		bFlyThrough = ViewerState->StartData.bDisableVRFlyingCollision;
		SceneStartedHandle = ViewerState->SceneStartDelegate.AddUObject(this, &AVornicCommonCharacter::OnSceneStarted);
	}
	if (TargetSphereBaseMaterial && SphereTargetComponent)
	{
		TargetMaterialSphere = UMaterialInstanceDynamic::Create(TargetSphereBaseMaterial, this);
		SphereTargetComponent->SetMaterial(0, TargetMaterialSphere);
	}
	if (CameraSpringArmComponent)
	{
		CameraSpringArmComponent->TargetOffset = FVector(0.0, 0.0, -90.0);
	}
	if (IsLocallyControlled() || GetNetMode() == NM_Standalone)
	{
		SetupVoiceCommands();
	}
	if (IsLocallyControlled())
	{
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		const AVornicViewerGameState* ViewerState = GetViewerGameState();
		if (ViewerState && ViewerState->SceneRenderInfo.VoiceCommunication == 1)
		{
			// Voice without position: the listener stays at the origin.
			Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector::ZeroVector, FVector::ForwardVector, FVector::UpVector);
		}
		Voice.OnParticipantChanged.Remove(VoiceParticipantHandle);
		VoiceParticipantHandle = Voice.OnParticipantChanged.AddUObject(this, &AVornicCommonCharacter::OnVoiceStatusUpdated);
	}
}

void AVornicCommonCharacter::BeginPlayBindings()
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	APlayerController* Owner = Cast<APlayerController>(GetOwner());
	if (!Hardware || Hardware->GetDeviceCategory() != EDeviceCategory::eDesktopComputer || !Owner)
	{
		return;
	}
	UWorld* World = GetWorld();
	if (Owner->IsLocalController() && World && !IsValid(LinesActor))
	{
		LinesActor = World->SpawnActor<AVornicPreviewLinesActor>();
	}
	if (AVornicController* Controller = Cast<AVornicController>(Owner))
	{
		if (AVornicController* Earlier = NavigationModeSource.Get())
		{
			Earlier->NavigationModeChangedEvent.Remove(NavigationModeHandle);
		}
		NavigationModeHandle = Controller->NavigationModeChangedEvent.AddUObject(this, &AVornicCommonCharacter::OnNavigationModeChanged);
		NavigationModeSource = Controller;
		if (Controller->GetLocalPlayer())
		{
			AddInputMappingContext(Controller);
		}
	}
}

void AVornicCommonCharacter::UnbindBeginPlayBindings()
{
	if (AVornicController* Controller = NavigationModeSource.Get())
	{
		Controller->NavigationModeChangedEvent.Remove(NavigationModeHandle);
	}
	NavigationModeSource.Reset();
	if (AVornicViewerGameState* ViewerState = GetViewerGameState())
	{
		ViewerState->SceneStartDelegate.Remove(SceneStartedHandle);
	}
	FVornicVoiceManager::Get().OnParticipantChanged.Remove(VoiceParticipantHandle);
	VoiceParticipantHandle.Reset();
}

void AVornicCommonCharacter::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	if (CameraComponent)
	{
		OutLocation = CameraComponent->GetComponentLocation();
		OutRotation = CameraComponent->GetComponentRotation();
		return;
	}
	GetActorEyesViewPoint(OutLocation, OutRotation);
}

AVornicTransformNode* AVornicCommonCharacter::GetSceneBuildTarget(int32& OutInteractionID)
{
	if (!InteractionHandler || !InteractionHandler->IsSceneBuildingActive())
	{
		return nullptr;
	}
	OutInteractionID = InteractionHandler->GetMoveTargetID();
	return InteractionHandler->GetSceneBuildingTarget();
}

AVornicTransformNode* AVornicCommonCharacter::GetSceneBuildTarget() const
{
	return InteractionHandler && InteractionHandler->IsSceneBuildingActive() ? InteractionHandler->GetSceneBuildingTarget() : nullptr;
}

AVornicController* AVornicCommonCharacter::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

AVornicPlayerState* AVornicCommonCharacter::GetVornicPlayerState() const
{
	return Cast<AVornicPlayerState>(GetPlayerState());
}

AVornicViewerGameState* AVornicCommonCharacter::GetViewerGameState() const
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return IsValid(GameState) ? GameState : nullptr;
}

TMultiMap<FVornicGUID, FString> AVornicCommonCharacter::GetCheckSentences() const
{
	const AVornicViewerGameState* GameState = GetViewerGameState();
	return GameState ? GameState->GetActiveVoiceCommands() : TMultiMap<FVornicGUID, FString>();
}

namespace
{
	enum class EGripHand : uint8
	{
		Any,
		Left,
		Right
	};

	// A grip of the user of this machine is this frame's local input of a relay room; the scene
	// logic hears of it, then the room hears of a hand's grip (as of a key, after the logic had it).
	void RaiseGrip(AVornicCommonCharacter& Character, EGripHand Hand, bool bPressed)
	{
		UVornicCollabSceneSession* Session = Character.IsLocallyControlled() ? UVornicCollabSceneSession::GetActive(&Character) : nullptr;
		if (Session)
		{
			Session->OpenLocalInput();
		}
		UWorld* World = Character.GetWorld();
		AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		if (IsValid(GameState))
		{
			FVornicControllerEvent& Event = Hand == EGripHand::Left ? (bPressed ? GameState->LeftGripPressed : GameState->LeftGripReleased)
				: Hand == EGripHand::Right                          ? (bPressed ? GameState->RightGripPressed : GameState->RightGripReleased)
																	: (bPressed ? GameState->GripPressed : GameState->GripReleased);
			Event.Broadcast(Character.GetSimController());
		}
		if (Session && Hand != EGripHand::Any)
		{
			Session->NotifyGrip(Hand == EGripHand::Left, bPressed);
		}
	}
}

void AVornicCommonCharacter::Server_OnGripPressed_Implementation()
{
	RaiseGrip(*this, EGripHand::Any, true);
}

void AVornicCommonCharacter::Server_OnGripLeftPressed_Implementation()
{
	RaiseGrip(*this, EGripHand::Left, true);
}

void AVornicCommonCharacter::Server_OnGripRightPressed_Implementation()
{
	RaiseGrip(*this, EGripHand::Right, true);
}

void AVornicCommonCharacter::Server_OnGripReleased_Implementation()
{
	RaiseGrip(*this, EGripHand::Any, false);
}

void AVornicCommonCharacter::Server_OnGripLeftReleased_Implementation()
{
	RaiseGrip(*this, EGripHand::Left, false);
}

void AVornicCommonCharacter::Server_OnGripRightReleased_Implementation()
{
	RaiseGrip(*this, EGripHand::Right, false);
}

// The user named by the call is not trusted: a client could name another player.
void AVornicCommonCharacter::Server_OnSentenceRecognized_Implementation(FVornicGUID CommandID, AVornicController* /*User*/)
{
	// Only a command of the scene fires: a client cannot make up keys. (Which commands are active is
	// kept only as phrases of the speech locale, which a server without speech models lacks.)
	AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (Data && CommandID.IsValid() && Data->GetCommandWithGuid(CommandID).CommandGUID == CommandID)
	{
		GameState->OnSentenceRecognized.Broadcast(CommandID, GetSimController());
	}
}

void AVornicCommonCharacter::Server_OnAnyVoiceRecognized_Implementation(const FString& Sentence, AVornicController* /*User*/)
{
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->OnAnyVoiceRecognized.Broadcast(Sentence, GetSimController());
	}
}
