// Two users in a room: one lays her controller aside and her tracked right hand reaches the other
// machine as a replica hand posed from her bones; the server refuses bone poses it cannot use.
#include "../Play/ViewerRoomFixture.h"
#include "VRSessionFixture.h"

#include "Characters/VornicFingerCollisionOpenXR.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Characters/VornicVRDeviceCharacters.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "ScriptedXRSystem.h"
#include "XRScript.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;

	class VRHandReplicaRoom : public VornicVRTests::FHeadsetRoomTest
	{
	protected:
		void SetUp() override
		{
			// Only Ada wears the headset: her bare right hand is tracked, no controller is.
			FXRScript Script;
			Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
			Script.AddHandGesture(0.0, EControllerHand::Right, TEXT("open"), FTransform(FRotator(0.0, 20.0, 0.0), FVector(40.0, 20.0, 120.0)));
			OpenHeadsetRoom(Script, 3);
		}
	};
}

TEST_F(VRHandReplicaRoom, ATrackedHandReachesTheOtherMachineAsAPosedReplica)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	// A floor, so that Ada stands still rather than falling and being put back between a record
	// and its check.
	AActor* Floor = Host->SpawnActor<AActor>();
	UBoxComponent* FloorBox = NewObject<UBoxComponent>(Floor);
	Floor->SetRootComponent(FloorBox);
	FloorBox->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
	FloorBox->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
	FloorBox->RegisterComponent();
	FloorBox->SetWorldLocation(FVector(0.0, 0.0, -50.0));
	AVornicVROculusCharacter* Pawn = Host->SpawnActor<AVornicVROculusCharacter>(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
	ASSERT_NE(Pawn, nullptr);
	AdaOnHost->Possess(Pawn);
	const TWeakObjectPtr<AVornicVROculusCharacter> AdaPawn = Pawn;

	// Ada's machine sets her pawn up, the host spawns her hands, and the bare hand switches her right
	// hand to tracked-hand mode: the host makes the replica, which reaches Bob.
	AVornicVRActor* HandOnHost = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		HandOnHost = AdaPawn.IsValid() ? AdaPawn->RightHandController : nullptr;
		return HandOnHost && HandOnHost->bHandTrackingEnabled && HandOnHost->HandComponentReplica;
	}, 240));
	AVornicVRActor* HandOnBob = nullptr;
	AVornicVRActor* HandOnAda = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		HandOnBob = CopyOn(Bob, HandOnHost);
		HandOnAda = CopyOn(Ada, HandOnHost);
		return HandOnBob && HandOnAda && HandOnBob->HandComponentReplica && HandOnBob->bHandTrackingEnabled;
	}, 240));
	UVornicHandComponentReplica* Replica = HandOnBob->HandComponentReplica;
	ASSERT_NE(Replica->GetSkeletalMeshAsset(), nullptr);
	EXPECT_TRUE(Replica->IsVisible());
	EXPECT_FALSE(HandOnBob->IsControllerMeshShown());
	// Bob's replica carries the right hand's sixteen capsules; Ada's own copy has no replica at all.
	int32 Capsules = 0;
	for (USceneComponent* Child : Replica->GetAttachChildren())
	{
		if (const UVornicFingerCollisionOpenXR* Capsule = Cast<UVornicFingerCollisionOpenXR>(Child))
		{
			++Capsules;
			EXPECT_GE(Capsule->FingerId, uint64(1) << 16);
		}
	}
	EXPECT_EQ(Capsules, 16);
	EXPECT_EQ(HandOnAda->HandComponentReplica, nullptr);
	ASSERT_NE(HandOnAda->GetOpenXRHandComponent(), nullptr);

	// Ada's bones arrive ten times a second; Bob's replica stands where the host's record puts it.
	ASSERT_TRUE(Session->TickUntil([&] { return HandOnHost->OpenXRHandBones.BonesName.Num() == 17 && HandOnBob->OpenXRHandBones.BonesName.Num() == 17; }, 240));
	Session->TickFrames(10);
	const FHandBonesTransforms& Record = HandOnBob->OpenXRHandBones;
	ASSERT_EQ(Record.Transforms.Num(), 17);
	const int32 Index3 = Record.BonesName.IndexOfByKey(FName(TEXT("b_r_index3")));
	ASSERT_NE(Index3, INDEX_NONE);
	EXPECT_LT(FVector::Dist(Replica->GetBoneLocation(TEXT("b_r_index3")), Record.Transforms[Index3].GetLocation()), 0.01);
	EXPECT_LT(FVector::Dist(Replica->GetBoneLocation(TEXT("b_r_wrist")), Record.Transforms[0].GetLocation()), 0.01);
	// The record is what Ada's tracked hand has (the stream may be one period behind).
	const UVornicOpenXRHandComponent* Tracked = HandOnAda->GetOpenXRHandComponent();
	EXPECT_LT(FVector::Dist(Record.Transforms[Index3].GetLocation(), Tracked->GetSocketTransform(TEXT("b_r_index3")).GetLocation()), 0.5);
	// The pointer origin follows too.
	EXPECT_TRUE(Session->TickUntil([&] { return !HandOnBob->HandBeamTransform.Equals(FTransform::Identity); }, 120));
	EXPECT_LT(FVector::Dist(HandOnBob->ArcDirection->GetComponentLocation(), HandOnBob->HandBeamTransform.GetLocation()), 0.01);
}

TEST_F(VRHandReplicaRoom, TheServerRefusesBonePosesItCannotUse)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	AVornicVRActor* Hand = Host->SpawnActor<AVornicVRActor>();
	ASSERT_NE(Hand, nullptr);
	TArray<FName> Names;
	TArray<FVector> Locations;
	TArray<FQuat> Rotations;
	for (int32 Index = 0; Index < 17; ++Index)
	{
		Names.Add(FName(*FString::Printf(TEXT("b_r_bone%d"), Index)));
		Locations.Add(FVector(Index, 0.0, 100.0));
		Rotations.Add(FQuat(FRotator(0.0, Index * 10.0, 0.0)));
	}
	struct FCase
	{
		const char* Name;
		TFunction<void(TArray<FName>&, TArray<FVector>&, TArray<FQuat>&)> Change;
		bool bAccepted;
	};
	const FCase Cases[] = {
		{"a whole hand", [](auto&, auto&, auto&) {}, true},
		{"a location that is not a number", [&](auto&, auto& L, auto&) { L[4].Y = NaN; }, false},
		{"a location far outside the scene", [](auto&, auto& L, auto&) { L[2].X = 1e8; }, false},
		{"a rotation that is not a unit", [](auto&, auto&, auto& R) { R[1] = FQuat(0.0, 0.0, 0.7, 0.9); }, false},
		{"a rotation that is not a number", [&](auto&, auto&, auto& R) { R[0].W = NaN; }, false},
		{"more bones than a hand has", [](auto& N, auto& L, auto& R) {
			 N.SetNum(65);
			 L.SetNum(65);
			 R.SetNum(65);
		 }, false},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FName> N = Names;
		TArray<FVector> L = Locations;
		TArray<FQuat> R = Rotations;
		Case.Change(N, L, R);
		EXPECT_EQ(Hand->Server_UpdateOpenXRHandBones_Validate(N, L, R), Case.bAccepted) << Case.Name;
	}
	// Accepted whole hands become the record; unequal lists drop the update and keep the last pose.
	Hand->Server_UpdateOpenXRHandBones_Implementation(Names, Locations, Rotations);
	ASSERT_EQ(Hand->OpenXRHandBones.Transforms.Num(), 17);
	EXPECT_EQ(Hand->OpenXRHandBones.Transforms[3].GetLocation(), FVector(3.0, 0.0, 100.0));
	TArray<FVector> Short = Locations;
	Short.Pop();
	Short[3] = FVector(50.0, 0.0, 0.0);
	EXPECT_TRUE(Hand->Server_UpdateOpenXRHandBones_Validate(Names, Short, Rotations));
	Hand->Server_UpdateOpenXRHandBones_Implementation(Names, Short, Rotations);
	EXPECT_EQ(Hand->OpenXRHandBones.Transforms[3].GetLocation(), FVector(3.0, 0.0, 100.0));
	// The pointer origin is a pose like the others.
	EXPECT_TRUE(Hand->Server_UpdateHandBeamTransform_Validate(FTransform(FRotator(10.0, 0.0, 0.0), FVector(1.0, 2.0, 3.0))));
	EXPECT_FALSE(Hand->Server_UpdateHandBeamTransform_Validate(FTransform(FQuat::Identity, FVector(NaN, 0.0, 0.0))));
	EXPECT_FALSE(Hand->Server_UpdateHandTransform_Validate(Names, {FTransform(FQuat::Identity, FVector::ZeroVector, FVector::ZeroVector)}));
}

TEST_F(VRHandReplicaRoom, TheBonesAndSocketsAHandSendsAreNamesOfTheHandMeshesEveryVRActorLoads)
{
	// A server looks the names in a client's calls up and adds none: the bones a tracked hand sends
	// and the sockets a node is held by must be names the server has. They are bones and sockets of
	// the two hand meshes, which every VR actor (the server's copies too) loads as it begins play.
	AVornicVRActor* Hand = Host->SpawnActor<AVornicVRActor>();
	ASSERT_NE(Hand, nullptr);
	for (USkeletalMesh* Mesh : {Hand->LeftHandMesh, Hand->RightHandMesh})
	{
		ASSERT_NE(Mesh, nullptr);
		const bool bRight = Mesh == Hand->RightHandMesh;
		SCOPED_TRACE(bRight ? "right" : "left");
		UVornicOpenXRHandComponent* Tracked = NewObject<UVornicOpenXRHandComponent>(Hand);
		Tracked->HandSide = FName(bRight ? TEXT("Right") : TEXT("Left"));
		Tracked->SetupBoneNames();
		ASSERT_EQ(Tracked->BoneNames.Num(), 17);
		for (const FName& Bone : Tracked->BoneNames)
		{
			EXPECT_NE(Mesh->GetRefSkeleton().FindBoneIndex(Bone), INDEX_NONE) << TCHAR_TO_UTF8(*Bone.ToString());
		}
		EXPECT_NE(Mesh->GetRefSkeleton().FindBoneIndex(FName(bRight ? TEXT("b_r_wrist") : TEXT("b_l_wrist"))), INDEX_NONE);
		for (int32 Bit = 0; Bit < 16; ++Bit)
		{
			const FString Socket = UVornicHandComponentReplica::GetBoneSocketName(uint64(1) << (bRight ? Bit + 16 : Bit));
			EXPECT_NE(Mesh->FindSocket(FName(*Socket)), nullptr) << TCHAR_TO_UTF8(*Socket);
		}
	}
}

TEST_F(VRHandReplicaRoom, AStillHeadsetStopsSendingItsPoses)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicVROculusCharacter* OnAda = nullptr;
	ASSERT_NE(GiveHeadsetPawn(Ada, OnAda), nullptr);
	ASSERT_NE(OnAda, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetNumPoseSends() > 0; }));
	// The headset and the hands hold still: after the first set, neither poses nor the overlap
	// capsule's place are sent again.
	Session->TickFrames(30);
	const int32 Sent = OnAda->GetNumPoseSends();
	Session->TickFrames(60);
	EXPECT_EQ(OnAda->GetNumPoseSends(), Sent);
}

TEST_F(VRHandReplicaRoom, AHandsIndicatorIsSentWhenItChangesAndAtMostEveryHundredthOfASecond)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicVROculusCharacter* OnAda = nullptr;
	ASSERT_NE(GiveHeadsetPawn(Ada, OnAda), nullptr);
	ASSERT_NE(OnAda, nullptr);
	// The host spawns the hands; Ada's machine gets its copies.
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->RightHandController != nullptr; }));
	AVornicVRActor* Hand = OnAda->RightHandController;
	Session->TickFrames(10);
	Hand->bTeleporterActive = false;
	OnAda->UpdateIndicator(AVornicVRCharacter::RightHandId);
	const int32 Sent = OnAda->GetNumIndicatorSends();
	// The same indicator again: nothing to send.
	OnAda->UpdateIndicator(AVornicVRCharacter::RightHandId);
	EXPECT_EQ(OnAda->GetNumIndicatorSends(), Sent);
	// A change goes; a second change within the same hundredth of a second waits for its time.
	Session->TickFrames(1);
	Hand->bTeleporterActive = true;
	OnAda->UpdateIndicator(AVornicVRCharacter::RightHandId);
	EXPECT_EQ(OnAda->GetNumIndicatorSends(), Sent + 1);
	Hand->bTeleporterActive = false;
	OnAda->UpdateIndicator(AVornicVRCharacter::RightHandId);
	EXPECT_EQ(OnAda->GetNumIndicatorSends(), Sent + 1);
	Session->TickFrames(1);
	OnAda->UpdateIndicator(AVornicVRCharacter::RightHandId);
	EXPECT_EQ(OnAda->GetNumIndicatorSends(), Sent + 2);
	Hand->bTeleporterActive = false;
}
