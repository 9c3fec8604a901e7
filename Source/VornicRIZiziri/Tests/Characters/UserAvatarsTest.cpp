// The default avatar of a user in a room: head, body and name tag built only in networked worlds,
// seen by the others (never by the owner), named and coloured on every machine, the blocker capsule
// switched off a few seconds after possession, everything gone when the user leaves; and the server
// refusing the camera, origin and capsule values it cannot use.
#include "../Play/ViewerRoomFixture.h"
#include "../VR/VRSessionFixture.h"
#include "BlockingBoxes.h"
#include "RendererTestScene.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicUserAvatarName.h"
#include "Characters/VornicVRCharacter.h"
#include "Collision/WorldBounds.h"
#include "Components/CapsuleComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Data/VornicTransform.h"
#include "GameFramework/SpringArmComponent.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VornicPlayTests;

TEST(UserAvatars, AStandaloneCharacterHasNoDefaultAvatar)
{
	FPlayWorld Play;
	Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	const AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Play.LocalController->GetPawn());
	ASSERT_NE(Character, nullptr);
	EXPECT_EQ(Character->CharacterHead, nullptr);
	EXPECT_EQ(Character->CharacterBody, nullptr);
	EXPECT_EQ(Character->PlayerNameText, nullptr);
	EXPECT_EQ(Character->PlayerMaterialDynamic, nullptr);
	// Present on every machine: the blocker, the camera rig and the cursor sphere.
	ASSERT_NE(Character->BodyBlockComponent, nullptr);
	// A slim walking capsule inside a wider blocker, both 90 cm half height.
	const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
	ASSERT_NE(Capsule, nullptr);
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleRadius(), 12.5f);
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 90.0f);
	EXPECT_EQ(Capsule->GetCollisionResponseToChannel(ECC_Pawn), ECR_Block);
	EXPECT_EQ(Capsule->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);
	EXPECT_FLOAT_EQ(Character->BodyBlockComponent->GetUnscaledCapsuleRadius(), 20.0f);
	EXPECT_FLOAT_EQ(Character->BodyBlockComponent->GetUnscaledCapsuleHalfHeight(), 90.0f);
	EXPECT_NE(Character->SphereTargetComponent, nullptr);
	EXPECT_NE(Character->PreviewPlane, nullptr);
	// The engine character's mesh takes no collision; only a networked world hides it from its
	// owner and enlarges it.
	const USkeletalMeshComponent* Mesh = Character->GetMesh();
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_FALSE(Mesh->bOwnerNoSee);
	EXPECT_EQ(Mesh->GetRelativeScale3D(), FVector(1.0));
	const AVornicCommonCharacter* Default = GetDefault<AVornicDesktopCharacter>();
	EXPECT_EQ(Default->CharacterHead, nullptr);
	EXPECT_EQ(Default->PlayerNameText, nullptr);
}

TEST(UserAvatars, ThePossessingPlayersNameIsTheCharactersUnlessItIsTheCameraOperators)
{
	FPlayWorld Play;
	APlayerState* State = Play.LocalController->PlayerState;
	ASSERT_NE(State, nullptr);
	struct FCase
	{
		const TCHAR* Player;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {{TEXT("Ada"), TEXT("Ada")}, {TEXT("CameraMan"), TEXT("")}, {TEXT("cameraman"), TEXT("")}, {TEXT("cameramen"), TEXT("cameramen")}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Player));
		State->SetPlayerName(Case.Player);
		// Each switch possesses a fresh character.
		Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
		const AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Play.LocalController->GetPawn());
		ASSERT_NE(Character, nullptr);
		EXPECT_EQ(Character->PlayerName, Case.Expected);
	}
}

TEST(UserAvatars, TheAvatarModelSitsOnTheCameraOnOneParentNodeWithItsHandsPutAway)
{
	FPlayWorld Play;
	Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Play.LocalController->GetPawn());
	ASSERT_NE(Character, nullptr);
	UWorld* World = Play.GetWorld();
	auto NodeUnder = [&](AVornicTransformNode* Node, AVornicTransformNode* Parent, const TCHAR* Name) {
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetNodeName(Name);
		Node->SetParentNode(Parent, TEXT("KeepRelative"));
		return Node;
	};
	TArray<TWeakObjectPtr<AVornicTransformNode>> Parents;
	for (const bool bRigged : {false, true})
	{
		SCOPED_TRACE(bRigged ? "rigged" : "plain");
		AVornicDocumentNode* Document = World->SpawnActor<AVornicDocumentNode>(FVector(500, 0, 0), FRotator::ZeroRotator);
		Document->SetNodeMobility(EComponentMobility::Movable);
		AVornicTransformNode* Head = bRigged ? World->SpawnActor<AVornicSkeletalJointNode>() : World->SpawnActor<AVornicTransformNode>();
		NodeUnder(Head, Document, TEXT("Head"));
		// A plain hand is hidden; a hand joint is collapsed, so the skin it drives stays whole.
		AVornicTransformNode* LeftHand = NodeUnder(World->SpawnActor<AVornicTransformNode>(), Document, TEXT("lefthand"));
		AVornicSkeletalJointNode* RightHand = Cast<AVornicSkeletalJointNode>(NodeUnder(World->SpawnActor<AVornicSkeletalJointNode>(), Head, TEXT("RightHand")));
		RightHand->SetVornicTransform(MakeShared<FVornicTransform>());
		Character->AvatarDocument = Document;
		Character->AvatarHead = Head;
		Character->Server_SetupAvatar();

		AVornicTransformNode* Parent = Character->AvatarParent;
		ASSERT_NE(Parent, nullptr);
		EXPECT_EQ(Parent->GetOwner(), Character);
		Parents.Add(Parent);
		const FVector Camera = Character->CameraComponent->GetComponentLocation();
		EXPECT_NEAR(Parent->GetActorLocation().Z, Camera.Z - (bRigged ? 19.0 : 0.0), 1e-3);
		EXPECT_NEAR(Parent->GetActorRotation().Yaw, FRotator::NormalizeAxis(Character->CameraComponent->GetComponentRotation().Yaw + 90.0), 1e-3);
		// The model ends on the head's spring arm (in rooms) or stays on its parent node.
		const USceneComponent* Holder = Character->HeadSpringArmComponent ? static_cast<USceneComponent*>(Character->HeadSpringArmComponent)
																			: Parent->GetRootComponent();
		EXPECT_EQ(Document->GetRootComponent()->GetAttachParent(), Holder);
		// A rigged head stays in its skeleton; a plain one turns with the camera.
		const bool bOnCamera = Head->GetRootComponent()->GetAttachParent() == Character->CameraComponent;
		EXPECT_EQ(bOnCamera, !bRigged);
		EXPECT_FALSE(LeftHand->GetRootComponent()->IsVisible());
		EXPECT_TRUE(RightHand->GetVornicTransform()->GetTransform().GetScale3D().IsZero());
	}
	// The second set-up replaced the first parent node: one per user.
	ASSERT_EQ(Parents.Num(), 2);
	EXPECT_TRUE(!Parents[0].IsValid() || Parents[0]->IsActorBeingDestroyed());
	EXPECT_TRUE(Parents[1].IsValid() && !Parents[1]->IsActorBeingDestroyed());
	// It leaves with the character.
	Character->Destroy();
	EXPECT_TRUE(!Parents[1].IsValid() || Parents[1]->IsActorBeingDestroyed());
}

TEST(UserAvatars, LookingThroughAUsersEyesHidesTheirGeometryAndShowsOnlyWhatItHid)
{
	FPlayWorld Play;
	Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Play.LocalController->GetPawn());
	ASSERT_NE(Character, nullptr);
	UWorld* World = Play.GetWorld();
	// The avatar model, with a box worn on it (an actor attached to the model's head).
	AVornicDocumentNode* Document = World->SpawnActor<AVornicDocumentNode>(FVector(0, 0, 150), FRotator::ZeroRotator);
	AVornicTransformNode* Head = World->SpawnActor<AVornicTransformNode>(FVector(0, 0, 170), FRotator::ZeroRotator);
	Head->AttachToActor(Document, FAttachmentTransformRules::KeepWorldTransform);
	UBoxComponent* Worn = SpawnBlockingBox(World, FVector(0, 0, 190), FVector(5.0));
	Worn->GetOwner()->AttachToActor(Head, FAttachmentTransformRules::KeepWorldTransform);
	Character->AvatarDocument = Document;
	Character->AvatarHead = Head;
	// Already hidden before: stays hidden afterwards.
	Character->BodyBlockComponent->SetHiddenInGame(true);

	// Showing without an earlier hide changes nothing.
	Character->SetFirstPersonGeometryHidden(false);
	EXPECT_TRUE(Character->BodyBlockComponent->bHiddenInGame);
	EXPECT_FALSE(Character->GetCapsuleComponent()->bHiddenInGame);

	Character->SetFirstPersonGeometryHidden(true);
	EXPECT_TRUE(Character->GetCapsuleComponent()->bHiddenInGame);
	EXPECT_TRUE(Worn->bHiddenInGame);
	const TArray<TWeakObjectPtr<UPrimitiveComponent>> Hidden = Character->GetHiddenFirstPersonComponents();
	EXPECT_FALSE(Hidden.Contains(TWeakObjectPtr<UPrimitiveComponent>(Character->BodyBlockComponent)));
	EXPECT_TRUE(Hidden.Contains(TWeakObjectPtr<UPrimitiveComponent>(Worn)));

	Character->SetFirstPersonGeometryHidden(false);
	EXPECT_FALSE(Character->GetCapsuleComponent()->bHiddenInGame);
	EXPECT_FALSE(Worn->bHiddenInGame);
	EXPECT_TRUE(Character->BodyBlockComponent->bHiddenInGame);
	EXPECT_TRUE(Character->GetHiddenFirstPersonComponents().IsEmpty());
}

TEST(UserAvatars, APossessedCharacterIsAnnouncedOnceAndAHeadsetOneOnlyWithItsHands)
{
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = FScriptedXRSystem::Install(Script);
	VornicVRTests::DetectDeviceAnew();
	{
		FPlayWorld Play;
		AVornicController* Player = Play.LocalController;
		ASSERT_NE(Player, nullptr);
		struct FAnnounced
		{
			APawn* Pawn;
			bool bHands;
		};
		TArray<FAnnounced> Announced;
		Player->PawnPossessedEvent.AddLambda([&](APawn* Pawn) {
			const AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(Pawn);
			Announced.Add({Pawn, VR && VR->RightHandController && VR->LeftHandController});
		});
		AVornicDesktopCharacter* Desktop = Play.GetWorld()->SpawnActor<AVornicDesktopCharacter>(FVector(0, 0, 92), FRotator::ZeroRotator);
		Player->Possess(Desktop);
		ASSERT_EQ(Announced.Num(), 1);
		EXPECT_EQ(Announced[0].Pawn, Desktop);
		AVornicVROculusCharacter* Headset = Play.GetWorld()->SpawnActor<AVornicVROculusCharacter>(FVector(0, 0, 100), FRotator::ZeroRotator);
		Player->Possess(Headset);
		Play.Tick();
		ASSERT_EQ(Announced.Num(), 2);
		EXPECT_EQ(Announced[1].Pawn, Headset);
		EXPECT_TRUE(Announced[1].bHands);
	}
	System->Uninstall();
	VornicVRTests::ForgetDevice();
}

TEST(UserAvatars, TheServerRefusesCameraOriginAndCapsuleValuesItCannotUse)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	struct FCase
	{
		FTransform Transform;
		bool bAccepted;
	};
	FTransform Unnormalised = FTransform::Identity;
	Unnormalised.SetRotation(FQuat(0.0, 0.0, 0.7, 0.9));
	const FCase Cases[] = {
		{FTransform(FRotator(10, 20, 0), FVector(1, 2, 3)), true},
		{FTransform(FQuat::Identity, FVector(NaN, 0, 0)), false},
		{FTransform(FQuat::Identity, FVector(0, Inf, 0)), false},
		{FTransform(FQuat::Identity, FVector::ZeroVector, FVector(1, 1, NaN)), false},
		{Unnormalised, false},
	};
	FPlayWorld Play;
	Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Play.LocalController->GetPawn());
	ASSERT_NE(Character, nullptr);
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Character->Server_SendFPSCamTransform_Validate(Case.Transform), Case.bAccepted);
		EXPECT_EQ(Character->Server_SendOriginComponentTransform_Validate(Case.Transform), Case.bAccepted);
	}
	EXPECT_TRUE(Character->Server_SendCapsuleHalfHeight_Validate(45.0f));
	EXPECT_TRUE(Character->Server_SendCapsuleHalfHeight_Validate(0.0f));
	EXPECT_FALSE(Character->Server_SendCapsuleHalfHeight_Validate(-1.0f));
	EXPECT_FALSE(Character->Server_SendCapsuleHalfHeight_Validate(std::numeric_limits<float>::quiet_NaN()));
	EXPECT_FALSE(Character->Server_SendCapsuleHalfHeight_Validate(std::numeric_limits<float>::infinity()));
}

// A camera, origin or capsule a player sends from past the world's bounds (finite, so its call is
// taken) is held within them on the server, and so for every machine; the server says so once for
// the character, however often it comes.
TEST(UserAvatars, TheServerHoldsACameraOriginAndCapsuleFromPastTheWorldWithinItAndSaysSoOnce)
{
	FPlayWorld Play;
	Play.LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Play.LocalController->GetPawn());
	ASSERT_NE(Character, nullptr);
	const double Half = FWorldBounds::HalfWorldMax();
	const double Largest = FWorldBounds::MaxScale();
	const FTransform Far(FQuat::Identity, FVector(1e30, 0, -1e30), FVector(1e300, 1, 1));
	ASSERT_TRUE(Character->Server_SendFPSCamTransform_Validate(Far));
	FScopedLogCapture Log;
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Character->Server_SendFPSCamTransform_Implementation(Far);
		Character->Server_SendOriginComponentTransform_Implementation(Far);
		Character->Server_SendCapsuleHalfHeight_Implementation(3e38f);
	}
	const FTransform Held(FQuat::Identity, FVector(Half, 0, -Half), FVector(Largest, 1, 1));
	EXPECT_TRUE(Character->ServerFPSCamTransform.Equals(Held, 0.0));
	EXPECT_TRUE(Character->CameraComponent->GetRelativeTransform().Equals(Held, 0.0));
	EXPECT_TRUE(Character->ServerOriginComponentTransform.Equals(Held, 0.0));
	EXPECT_EQ(Character->ServerCapsuleHalfHeight, float(Half));
	EXPECT_EQ(Log.CountMatching(TEXT("past the world's bounds")), 1);
	// Within them, a value is taken as it came.
	const FTransform Near(FRotator(-20, 0, 0), FVector(0, 0, 5));
	Character->Server_SendFPSCamTransform_Implementation(Near);
	EXPECT_TRUE(Character->ServerFPSCamTransform.Equals(Near, 0.0));
}

// Every other call of a player's body holds a place, scale or size from past the world's bounds
// within them on the server too, said once for the actor it moves; one within them is taken as it
// came. Calls that carry a place alone keep only its place.
TEST(UserAvatars, EveryCallOfAPlayersBodyHoldsWhatComesFromPastTheWorldWithinItAndSaysSoOnceForItsActor)
{
	FPlayWorld Play;
	UWorld* World = Play.GetWorld();
	const double Half = FWorldBounds::HalfWorldMax();
	const double Largest = FWorldBounds::MaxScale();
	const FTransform Far(FQuat::Identity, FVector(1e30, 0, -1e30), FVector(1e300, 1, 1));
	const FTransform Near(FRotator(0, 30, 0), FVector(10, 20, 30), FVector(2, 1, 1));
	struct FRow
	{
		const char* What;
		TFunction<AActor*()> Spawn;
		// Sends the transform as the player's call carries it; what the server keeps of it.
		TFunction<void(AActor&, const FTransform&)> Send;
		TFunction<FTransform(AActor&)> Kept;
		bool bPlaceAlone;
	};
	const FRow Rows[] = {
		// First, while nothing stands where its pawn is put; the next moves that pawn.
		{"the place to stand at", [&Play] { return Play.LocalController; },
			[](AActor& A, const FTransform& T) { static_cast<AVornicController&>(A).Server_SetNavigationType(ENavigationMode::eDesktop, T.GetTranslation(), FQuat::Identity); },
			[](AActor& A) { return FTransform(static_cast<AVornicController&>(A).GetPawn()->GetActorLocation()); }, true},
		{"a note's view", [&Play] { return Play.LocalController->GetPawn(); },
			[&Play](AActor&, const FTransform& T) { Play.LocalController->GetGlobalRpcCaller()->Server_ViewNote(nullptr, T.GetTranslation(), FRotator::ZeroRotator); },
			[](AActor& A) { return FTransform(A.GetActorLocation()); }, true},
		{"a desktop hand", [World] { return World->SpawnActor<AVornicDesktopCharacter>(); },
			[](AActor& A, const FTransform& T) { static_cast<AVornicDesktopCharacter&>(A).Server_SendHandTransform_Implementation(T); },
			[](AActor& A) { return static_cast<AVornicDesktopCharacter&>(A).ServerMeshHandTransform; }, false},
		{"a desktop grab", [World] { return World->SpawnActor<AVornicDesktopCharacter>(); },
			[](AActor& A, const FTransform& T) { static_cast<AVornicDesktopCharacter&>(A).Server_SendGrabTransform_Implementation(T); },
			[](AActor& A) { return static_cast<AVornicDesktopCharacter&>(A).ServerGrabTransform; }, false},
		{"a joining view", [World] { return World->SpawnActor<AVornicJoiningPawn>(); },
			[](AActor& A, const FTransform& T) { static_cast<AVornicJoiningPawn&>(A).Server_SendMovement(T); },
			[](AActor& A) { return static_cast<AVornicJoiningPawn&>(A).ServerMovementTransform; }, false},
		{"a headset's origin", [World] { return World->SpawnActor<AVornicVRCharacter>(); },
			[](AActor& A, const FTransform& T) { static_cast<AVornicVRCharacter&>(A).Server_UpdateVRCharacterHeight(FVector(T.GetTranslation().X, T.GetTranslation().Y, 0)); },
			[](AActor& A) { return FTransform(static_cast<AVornicVRCharacter&>(A).OriginComponent->GetRelativeLocation()); }, true},
	};
	for (const FRow& Row : Rows)
	{
		AActor* Actor = Row.Spawn();
		ASSERT_NE(Actor, nullptr) << Row.What;
		FScopedLogCapture Log;
		for (int32 Time = 0; Time < 3; ++Time)
		{
			Row.Send(*Actor, Far);
		}
		const FTransform Kept = Row.Kept(*Actor);
		EXPECT_EQ(Kept.GetTranslation().X, Half) << Row.What;
		if (!Row.bPlaceAlone)
		{
			EXPECT_TRUE(Kept.Equals(FTransform(FQuat::Identity, FVector(Half, 0, -Half), FVector(Largest, 1, 1)), 0.0)) << Row.What;
		}
		EXPECT_EQ(Log.CountMatching(TEXT("past the world's bounds")), 1) << Row.What;
		Row.Send(*Actor, Near);
		const FTransform Taken = Row.Kept(*Actor);
		EXPECT_EQ(FVector2D(Taken.GetTranslation()), FVector2D(10, 20)) << Row.What;
		EXPECT_TRUE(Row.bPlaceAlone || Taken.Equals(Near, 1e-9)) << Row.What;
	}
}

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;

	class UserAvatarsRoom : public FViewerRoomTest
	{
	protected:
		void SetUp() override { OpenRoom(3); }

		static bool GoneOn(const TWeakObjectPtr<AActor>& Actor) { return !Actor.IsValid() || Actor->IsActorBeingDestroyed(); }

		// The host switches the connected user to the orbiting pawn; its copy on the host.
		AVornicMechanicalCharacter* Orbiting(int32 User) const
		{
			AVornicController* OnHost = ServerPlayer(User);
			if (!OnHost)
			{
				return nullptr;
			}
			OnHost->Server_SetNavigationType(ENavigationMode::eMechanical, FVector(0, 0, 92), FQuat::Identity);
			return Cast<AVornicMechanicalCharacter>(OnHost->GetPawn());
		}

		static FString NameShownBy(const AVornicCommonCharacter* Character)
		{
			return Character && Character->AvatarNameWidget ? Character->AvatarNameWidget->GetShownName() : FString(TEXT("<no tag>"));
		}
	};
}

TEST_F(UserAvatarsRoom, AJoiningUsersHeadBodyAndNameTagReachTheOthersAndLeaveWithTheUser)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	AVornicPlayerState* AdaState = AdaOnHost->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(AdaState, nullptr);
	AdaState->PlayerColor = FColor(10, 200, 30, 255);
	AdaOnHost->Server_SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicCommonCharacter* AdaPawn = Cast<AVornicCommonCharacter>(AdaOnHost->GetPawn());
	ASSERT_NE(AdaPawn, nullptr);
	const TWeakObjectPtr<AActor> AdaPawnOnHost = AdaPawn;
	EXPECT_EQ(AdaPawn->PlayerName, TEXT("Ada"));
	EXPECT_EQ(NameShownBy(AdaPawn), TEXT("Ada"));

	// Bob's machine: Ada's head, body and name tag, with her name and colour.
	AVornicCommonCharacter* AdaOnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		AdaOnBob = CopyOn(Bob, AdaPawn);
		return AdaOnBob && NameShownBy(AdaOnBob) == TEXT("Ada");
	}));
	ASSERT_NE(AdaOnBob->CharacterHead, nullptr);
	ASSERT_NE(AdaOnBob->CharacterBody, nullptr);
	ASSERT_NE(AdaOnBob->PlayerNameText, nullptr);
	EXPECT_TRUE(AdaOnBob->CharacterHead->IsVisible());
	EXPECT_TRUE(AdaOnBob->CharacterBody->IsVisible());
	EXPECT_NE(AdaOnBob->CharacterHead->GetStaticMesh(), nullptr);
	EXPECT_EQ(AdaOnBob->PlayerNameText->GetWidget(), AdaOnBob->AvatarNameWidget);
	// The tag floats over the head, the body hangs below it.
	EXPECT_GT(AdaOnBob->PlayerNameText->GetComponentLocation().Z, AdaOnBob->CharacterHead->GetComponentLocation().Z);
	EXPECT_LT(AdaOnBob->CharacterBody->GetComponentLocation().Z, AdaOnBob->CharacterHead->GetComponentLocation().Z);
	EXPECT_EQ(AdaOnBob->PlayerColor, FColor(10, 200, 30, 255));
	ASSERT_NE(AdaOnBob->PlayerMaterialDynamic, nullptr);
	FLinearColor Body;
	ASSERT_TRUE(AdaOnBob->PlayerMaterialDynamic->GetVectorParameterValue(TEXT("Color"), Body));
	EXPECT_NEAR(Body.G, FLinearColor(FColor(10, 200, 30, 255)).G, 1e-4);

	// Ada's own machine builds them too, but she never sees her own.
	AVornicCommonCharacter* AdaOnAda = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (AdaOnAda = CopyOn(Ada, AdaPawn)) != nullptr; }));
	ASSERT_NE(AdaOnAda->CharacterHead, nullptr);
	EXPECT_TRUE(AdaOnAda->CharacterHead->bOwnerNoSee);
	EXPECT_TRUE(AdaOnAda->CharacterBody->bOwnerNoSee);
	EXPECT_TRUE(AdaOnAda->PlayerNameText->bOwnerNoSee);
	for (const AVornicCommonCharacter* Copy : {AdaOnAda, AdaOnBob, AdaPawn})
	{
		const USkeletalMeshComponent* Mesh = Copy->GetMesh();
		ASSERT_NE(Mesh, nullptr);
		EXPECT_TRUE(Mesh->bOwnerNoSee);
		EXPECT_EQ(Mesh->GetRelativeScale3D(), FVector(1.3));
		EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	}

	// The blocker capsule keeps others off for three seconds, then goes on every machine.
	EXPECT_FALSE(AdaPawn->IsBlockerRemovedHere());
	EXPECT_FALSE(AdaOnBob->IsBlockerRemovedHere());
	Session->TickFrames(60 * 2);
	EXPECT_FALSE(AdaPawn->IsBlockerRemovedHere());
	EXPECT_TRUE(Session->TickUntil([&] { return AdaPawn->IsBlockerRemovedHere() && AdaOnBob->IsBlockerRemovedHere(); }, 180));
	EXPECT_TRUE(AdaPawn->bCollisionRemoved);
	EXPECT_EQ(AdaOnBob->BodyBlockComponent->GetCollisionEnabled(), ECollisionEnabled::NoCollision);

	// From then on Ada's name tag floats 15 cm over her eye on Bob's machine, upright and turned to
	// Bob's view (the world origin while Bob has no walking or orbiting pawn).
	AdaPawn->SetActorLocation(FVector(300, -200, 92));
	EXPECT_TRUE(Session->TickUntil([&] { return AdaOnBob->GetActorLocation().Equals(FVector(300, -200, 92), 1.0); }));
	Session->TickFrames(2);
	FVector Viewer = FVector::ZeroVector;
	if (const AVornicCommonCharacter* BobPawn = Cast<AVornicCommonCharacter>(ClientPlayer(Bob)->GetPawn()))
	{
		FRotator Unused;
		BobPawn->GetView(Viewer, Unused);
	}
	const FVector Tag = AdaOnBob->PlayerNameText->GetComponentLocation();
	EXPECT_NEAR((Tag - (AdaOnBob->CameraComponent->GetComponentLocation() + FVector(0, 0, 15))).Size(), 0.0, 1e-3);
	const FRotator Facing = AdaOnBob->PlayerNameText->GetComponentRotation();
	EXPECT_NEAR(FRotator::NormalizeAxis(Facing.Yaw - (FVector(Tag.X - Viewer.X, Tag.Y - Viewer.Y, 0.0).Rotation().Yaw + 90.0)), 0.0, 1e-3);
	EXPECT_NEAR(Facing.Pitch, 0.0, 1e-3);
	EXPECT_NEAR(Facing.Roll, 0.0, 1e-3);

	// Ada leaves: her character goes from the host and from Bob's machine.
	const TWeakObjectPtr<AActor> AdaPawnOnBob = AdaOnBob;
	AdaOnHost->Destroy();
	EXPECT_TRUE(Session->TickUntil([&] { return GoneOn(AdaPawnOnHost) && GoneOn(AdaPawnOnBob); }));
}

// A user who orbits is shown to the others by one sphere where the orbit camera is, which the user
// does not see: no capsule, walking body, head or name tag comes with it.
TEST_F(UserAvatarsRoom, AnOrbitingUserIsASphereAtTheCameraForTheOthers)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicMechanicalCharacter* AdaPawn = Orbiting(Ada);
	ASSERT_NE(AdaPawn, nullptr);
	AVornicMechanicalCharacter* AdaOnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (AdaOnBob = CopyOn(Bob, AdaPawn)) != nullptr; }));
	for (const AVornicMechanicalCharacter* Copy : {AdaPawn, AdaOnBob})
	{
		TArray<UPrimitiveComponent*> Parts;
		Copy->GetComponents(Parts);
		ASSERT_EQ(Parts.Num(), 1) << "parts beside the sphere";
		EXPECT_EQ(Parts[0], Copy->TempCharacterHead);
		EXPECT_TRUE(Copy->TempCharacterHead->bOwnerNoSee);
		EXPECT_EQ(Copy->TempCharacterHead->GetAttachParent(), Copy->GetMechanicalCamera());
		EXPECT_EQ(Copy->TempCharacterHead->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	}
}

TEST_F(UserAvatarsRoom, AnOrbitingUsersCameraGoesToTheServerOnlyWhenItMoves)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicMechanicalCharacter* AdaPawn = Orbiting(Ada);
	ASSERT_NE(AdaPawn, nullptr);
	AVornicMechanicalCharacter* AdaOnAda = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (AdaOnAda = CopyOn(Ada, AdaPawn)) != nullptr && AdaOnAda->MovementSends > 0; }));
	// A camera that holds still is not sent again, however many frames pass.
	Session->TickFrames(10);
	const int32 Sent = AdaOnAda->MovementSends;
	Session->TickFrames(30);
	EXPECT_EQ(AdaOnAda->MovementSends, Sent);
	// A move is sent, and reaches the server.
	const FVector Moved = AdaOnAda->GetActorLocation() + FVector(0, 0, 150);
	AdaOnAda->SetActorLocation(Moved);
	ASSERT_TRUE(Session->TickUntil([&] { return AdaPawn->GetActorLocation().Equals(Moved, 1e-3); }));
	EXPECT_GT(AdaOnAda->MovementSends, Sent);
}

TEST_F(UserAvatarsRoom, AFlyingUserShowsNoBodyAndItsNameTagFloatsOverTheEyeOnEveryMachine)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	AdaOnHost->Server_SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicCommonCharacter* AdaPawn = Cast<AVornicCommonCharacter>(AdaOnHost->GetPawn());
	ASSERT_NE(AdaPawn, nullptr);
	ASSERT_NE(AdaPawn->CharacterBody, nullptr);
	ASSERT_NE(AdaPawn->PlayerNameText, nullptr);
	AVornicCommonCharacter* AdaOnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (AdaOnBob = CopyOn(Bob, AdaPawn)) != nullptr && AdaOnBob->CharacterBody; }));
	ASSERT_TRUE(AdaOnBob->CharacterBody->IsVisible());

	const FVector Eye = AdaPawn->CameraComponent->GetComponentLocation();
	AdaPawn->Server_SetFlyMode(true);
	// The body goes without its children; the tag floats 15 cm over the eye.
	EXPECT_FALSE(AdaPawn->CharacterBody->IsVisible());
	EXPECT_TRUE(AdaPawn->PlayerNameText->IsVisible());
	EXPECT_NEAR((AdaPawn->PlayerNameText->GetComponentLocation() - (Eye + FVector(0, 0, 15))).Size(), 0.0, 1e-3);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaOnBob->IsFlying() && !AdaOnBob->CharacterBody->IsVisible(); }));

	AdaPawn->Server_SetFlyMode(false);
	EXPECT_TRUE(AdaPawn->CharacterBody->IsVisible());
	EXPECT_NEAR((AdaPawn->PlayerNameText->GetRelativeLocation() - FVector(0, 0, 100)).Size(), 0.0, 1e-3);
	EXPECT_TRUE(Session->TickUntil([&] { return !AdaOnBob->IsFlying() && AdaOnBob->CharacterBody->IsVisible(); }));
}

TEST_F(UserAvatarsRoom, TheOwnersCameraReachesTheOthersButNeverComesBackToTheOwner)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	AVornicCommonCharacter* AdaOnAda = nullptr;
	AVornicCommonCharacter* AdaPawn = GiveDesktopPawn(Ada, AdaOnAda);
	ASSERT_TRUE(AdaOnHost && AdaPawn && AdaOnAda);
	AVornicCommonCharacter* AdaOnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (AdaOnBob = CopyOn(Bob, AdaPawn)) != nullptr; }));

	// Ada's machine sends her view; Bob's copy turns its camera, Ada's own copy keeps what she drives.
	const FTransform Sent(FRotator(-20, 0, 0), FVector(0, 0, 5));
	AdaOnAda->CameraComponent->SetRelativeRotation(FRotator(35, 0, 0));
	AdaOnAda->Server_SendFPSCamTransform(Sent);
	EXPECT_TRUE(Session->TickUntil([&] { return FMath::IsNearlyEqual(AdaOnBob->CameraComponent->GetRelativeRotation().Pitch, -20.0, 1e-3); }));
	EXPECT_NEAR(AdaPawn->CameraComponent->GetRelativeRotation().Pitch, -20.0, 1e-3);
	Session->TickFrames(5);
	EXPECT_NEAR(AdaOnAda->CameraComponent->GetRelativeRotation().Pitch, 35.0, 1e-3);

	AdaOnAda->Server_SendCapsuleHalfHeight(45.0f);
	EXPECT_TRUE(Session->TickUntil([&] { return FMath::IsNearlyEqual(AdaOnBob->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 45.0f, 1e-3f); }));

	// A value the server refuses is never applied: the caller's connection is closed instead.
	const TWeakObjectPtr<AActor> AdaOnHostWeak = AdaOnHost;
	AdaOnAda->Server_SendCapsuleHalfHeight(std::numeric_limits<float>::quiet_NaN());
	EXPECT_TRUE(Session->TickUntil([&] { return GoneOn(AdaOnHostWeak); }));
}

// The pointing beam of a desktop user is drawn on the other machines while the user points, and
// goes from them when the user lets go (the owner never draws its own).
TEST_F(UserAvatarsRoom, APointingBeamShowsOnTheOthersMachinesAndGoesWithTheRelease)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicDesktopCharacter* AdaOnAda = nullptr;
	AVornicDesktopCharacter* AdaPawn = GiveDesktopPawn(Ada, AdaOnAda);
	ASSERT_TRUE(AdaPawn && AdaOnAda);
	AVornicDesktopCharacter* AdaOnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (AdaOnBob = CopyOn(Bob, AdaPawn)) != nullptr; }));
	ASSERT_TRUE(AdaOnBob->BeamSpline && AdaPawn->BeamSpline && AdaOnAda->BeamSpline);
	ASSERT_FALSE(AdaOnAda->HandShown());

	for (const bool bPointing : {true, false, true, false})
	{
		AdaOnAda->ShowBeam(bPointing, true);
		EXPECT_TRUE(Session->TickUntil([&] { return AdaOnBob->BeamSpline->IsVisible() == bPointing && AdaPawn->BeamSpline->IsVisible() == bPointing; }))
			<< (bPointing ? "pointing" : "let go");
		EXPECT_FALSE(AdaOnAda->BeamSpline->IsVisible());
	}

	// The host's picture: the beam runs from Ada towards the wall she points at while she points
	// (between her and the picture's left edge; the wall itself draws nothing) and is gone once she
	// lets go. The two pictures differ along that line only.
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		return;
	}
	VornicPlayTests::SpawnBlockingBox(Host, FVector(400, 0, 150), FVector(20, 400, 400));
	const FIntPoint Size(320, 240);
	const auto Picture = [&](const TCHAR* Name) {
		FRenderedImage Image;
		const FVector Eye = AdaPawn->GetActorLocation() + FVector(150, -250, 60);
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(Host, FSceneView::Make(Eye, FRotator(0, 90, 0), 60.f, Size), Size), Image));
		RendererTest::Dump(Image, Name);
		return Image;
	};
	// Pixels where two pictures differ.
	const auto Differing = [](const FRenderedImage& A, const FRenderedImage& B) {
		int32 Count = 0;
		for (int32 I = 0; I < A.Pixels.Num() && I < B.Pixels.Num(); ++I)
		{
			const FLinearColor& P = A.Pixels[I];
			const FLinearColor& Q = B.Pixels[I];
			Count += FMath::Abs(P.R - Q.R) + FMath::Abs(P.G - Q.G) + FMath::Abs(P.B - Q.B) > 0.05f ? 1 : 0;
		}
		return Count;
	};
	Session->TickFrames(3);
	const FRenderedImage Before = Picture(TEXT("desktop_beam_before_on_host"));
	AdaOnAda->ShowBeam(true, true);
	ASSERT_TRUE(Session->TickUntil([&] { return AdaPawn->BeamSpline->IsVisible(); }));
	Session->TickFrames(3);
	const FRenderedImage Pointing = Picture(TEXT("desktop_beam_on_host"));
	AdaOnAda->ShowBeam(false, true);
	ASSERT_TRUE(Session->TickUntil([&] { return !AdaPawn->BeamSpline->IsVisible(); }));
	Session->TickFrames(3);
	const FRenderedImage LetGo = Picture(TEXT("desktop_beam_gone_on_host"));
	ASSERT_TRUE(Before.IsValid() && Pointing.IsValid() && LetGo.IsValid());
	const int32 Shown = Differing(Before, Pointing);
	const int32 Left = Differing(Before, LetGo);
	EXPECT_GT(Shown, 60) << "pixels of the beam";
	EXPECT_LT(Left, Shown / 10) << "pixels left after the release";

}
