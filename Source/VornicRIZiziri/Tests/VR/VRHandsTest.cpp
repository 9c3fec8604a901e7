// A headset user's hands: a held physics node is let go by a forward swing and thrown with the
// hand's speed, and tracked hands raise computed and recorded gestures kept in the gestures file.
#include "VRSessionFixture.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Engine/SkeletalMesh.h"
#include "HAL/FileManager.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicPathsManager.h"
#include "Tests/ScopedSetting.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace VornicVRTests;

namespace
{
	// The right controller swings at Speed cm/s along Direction from t = 1 s.
	FXRScript SwingScript(double Speed, const FVector& Direction)
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
		const FVector Hand(30.0, 20.0, 120.0);
		Script.AddControllerPose(0.0, EControllerHand::Right, ETrackingStatus::Tracked, Hand, FRotator::ZeroRotator);
		Script.AddControllerPose(1.0, EControllerHand::Right, ETrackingStatus::Tracked, Hand, FRotator::ZeroRotator);
		Script.AddControllerPose(3.0, EControllerHand::Right, ETrackingStatus::Tracked, Hand + Direction * Speed * 2.0, FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Left, ETrackingStatus::Tracked, FVector(30.0, -20.0, 120.0), FRotator::ZeroRotator);
		return Script;
	}
}

TEST_F(FVRSessionTest, AForwardSwingBetween500And900LetsGo)
{
	struct FCase
	{
		double Speed;
		FVector Direction;
		bool bLetsGo;
	};
	const FCase Cases[] = {
		{499.0, FVector::ForwardVector, false},
		{700.0, FVector::ForwardVector, true},
		{901.0, FVector::ForwardVector, false},
		{700.0, FVector::RightVector, false},
	};
	for (const FCase& Case : Cases)
	{
		AVornicVROculusCharacter* Character = Start(SwingScript(Case.Speed, Case.Direction));
		ASSERT_NE(Character, nullptr);
		RunTo(0.5);
		AVornicTransformNode* Node = GrabbableNodeAt(Character->RightHandController->GetActorLocation());
		Node->SetWasSimulatingPhysics(true);
		ASSERT_TRUE(Character->InteractionHandler->ScriptBeginGrab(AVornicVRCharacter::RightHandId, Node));
		ASSERT_TRUE(Character->InteractionHandler->IsGrabbing(AVornicVRCharacter::RightHandId));
		RunTo(1.6);
		EXPECT_EQ(!Character->InteractionHandler->IsGrabbing(AVornicVRCharacter::RightHandId), Case.bLetsGo) << Case.Speed;
		// The hand's velocity reached the record that the release reads.
		const FVector Velocity = Character->GetPhysicsHandInfo(AVornicVRCharacter::RightHandId).HandVelocity;
		EXPECT_NEAR(FVector::Dist(Velocity, Case.Direction * Case.Speed), 0.0, 0.5) << Case.Speed;
		TearDown();
	}
}

TEST_F(FVRSessionTest, TheThrowTakesTheVelocityOfTheHandsBody)
{
	// A slow swing (300 cm/s, no let-go) and one sideways: the record is the controller mesh body's
	// velocity, which the release multiplies.
	for (const FVector& Direction : {FVector::ForwardVector, FVector::UpVector})
	{
		AVornicVROculusCharacter* Character = Start(SwingScript(300.0, Direction));
		ASSERT_NE(Character, nullptr);
		UStaticMeshComponent* Mesh = Character->RightHandController->ControllerMesh;
		ASSERT_NE(Mesh, nullptr);
		ASSERT_TRUE(Mesh->GetBodyInstance()->IsValidBodyInstance());
		ASSERT_FALSE(Mesh->IsSimulatingPhysics());
		RunTo(0.5);
		// Not held yet: the body is left as it is.
		EXPECT_FALSE(Mesh->GetBodyInstance()->bUpdateKinematicFromSimulation);
		AVornicTransformNode* Node = GrabbableNodeAt(Character->RightHandController->GetActorLocation());
		Node->SetWasSimulatingPhysics(true);
		ASSERT_TRUE(Character->InteractionHandler->ScriptBeginGrab(AVornicVRCharacter::RightHandId, Node));
		RunTo(1.8);
		EXPECT_TRUE(Mesh->GetBodyInstance()->bUpdateKinematicFromSimulation);
		EXPECT_TRUE(Character->InteractionHandler->IsGrabbing(AVornicVRCharacter::RightHandId));
		const FVector Body = Mesh->GetPhysicsLinearVelocity();
		EXPECT_NEAR(FVector::Dist(Body, Direction * 300.0), 0.0, 0.5) << TCHAR_TO_UTF8(*Body.ToString());
		EXPECT_TRUE(Character->GetPhysicsHandInfo(AVornicVRCharacter::RightHandId).HandVelocity.Equals(Body, 1e-4));
		EXPECT_TRUE(UVornicActionGrabComponent::ThrowVelocity(Character, AVornicVRCharacter::RightHandId).Equals(Body * 1.7f * Character->GetPhysicsThrowStrength(), 1e-3));
		TearDown();
	}
}

TEST_F(FVRSessionTest, ThrowStrengthScalesTheReleaseVelocity)
{
	setenv("VORNIC_THROW_STRENGTH", "2", 1);
	AVornicVROculusCharacter* Character = Start(StandingScript());
	unsetenv("VORNIC_THROW_STRENGTH");
	ASSERT_NE(Character, nullptr);
	EXPECT_FLOAT_EQ(Character->GetPhysicsThrowStrength(), 2.0f);
	Character->Server_SendHandVelocity(FVector(400.0, 0.0, 0.0), AVornicVRCharacter::RightHandId);
	EXPECT_NEAR(UVornicActionGrabComponent::ThrowVelocity(Character, AVornicVRCharacter::RightHandId).X, 400.0 * double(1.7f) * 2.0, 1e-3);
	// Ids without a hand keep no record.
	Character->Server_SendHandVelocity(FVector(600.0, 0.0, 0.0), 0);
	EXPECT_TRUE(Character->GetPhysicsHandInfo(0).HandVelocity.IsZero());
}

TEST_F(FVRSessionTest, TrackedHandsRaiseComputedAndRecordedGestures)
{
	// No controllers: the optically tracked right hand pinches, opens, pinches with the middle finger
	// and opens again, each shape held for most of a second.
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
	const FTransform Wrist(FRotator(0.0, 0.0, 0.0), FVector(30.0, 20.0, 120.0));
	const TCHAR* Shapes[] = {TEXT("pinch_index"), TEXT("open"), TEXT("pinch_middle"), TEXT("open")};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		ASSERT_TRUE(Script.AddHandGesture(0.3 + Index, EControllerHand::Right, FName(Shapes[Index]), Wrist));
		ASSERT_TRUE(Script.AddHandGesture(1.2 + Index, EControllerHand::Right, FName(Shapes[Index]), Wrist));
	}
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	UVornicOpenXRHandComponent* Hand = Character->RightHandController->GetOpenXRHandComponent();
	ASSERT_NE(Hand, nullptr);
	const std::filesystem::path File = std::filesystem::temp_directory_path() / ("vornic-gestures-" + std::to_string(getpid()) + ".txt");
	Hand->GesturesFilePath = UTF8_TO_TCHAR(File.string().c_str());
	// A template without locations would match any hand; it is never used.
	Hand->Gestures = {FOpenXRHandGesture{TEXT("Empty"), {}}};
	TArray<FString> Events;
	Hand->OnHandGesturePressed.AddLambda([&Events](const FString& Name) { Events.Add(TEXT("+") + Name); });
	Hand->OnHandGestureReleased.AddLambda([&Events](const FString& Name) { Events.Add(TEXT("-") + Name); });

	RunTo(0.7);
	EXPECT_TRUE(Hand->IsHandTrackingEnabled());
	EXPECT_EQ(Hand->JointTransforms.Num(), 26);
	EXPECT_TRUE(Character->RightHandController->IsHandTracked());
	// The pointer pose sits between the thumb and index tips.
	const FVector Pinch = (Hand->JointTransforms[5].GetLocation() + Hand->JointTransforms[10].GetLocation()) * 0.5;
	EXPECT_NEAR(FVector::Dist(Hand->StabilizedBeamTransform.GetLocation(), Pinch), 0.0, 1.0);
	RunTo(1.7);
	// The open hand is no gesture yet: the pinch is released and nothing pressed.
	EXPECT_EQ(Events, (TArray<FString>{TEXT("+RightIndexPinch"), TEXT("-RightIndexPinch")}));

	Hand->RecordGesture(TEXT("Open"));
	ASSERT_TRUE(std::filesystem::exists(File));
	RunTo(2.1);
	RunTo(2.9);
	RunTo(3.9);
	EXPECT_EQ(Events, (TArray<FString>{TEXT("+RightIndexPinch"), TEXT("-RightIndexPinch"), TEXT("+Open"), TEXT("-Open"), TEXT("+RightMiddlePinch"),
						  TEXT("-RightMiddlePinch"), TEXT("+Open")}));

	// The file holds the template; recording the same name again replaces it.
	Hand->RecordGesture(TEXT("open"));
	UVornicOpenXRHandComponent* Reader = NewObject<UVornicOpenXRHandComponent>();
	Reader->GesturesFilePath = Hand->GesturesFilePath;
	const TArray<FOpenXRHandGesture> Loaded = Reader->LoadGestures();
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded[0].GestureName, TEXT("Empty"));
	EXPECT_EQ(Loaded[1].GestureName, TEXT("open"));
	// Every bone of the mesh, in the frame of bone 0.
	ASSERT_GT(Hand->GetNumBones(), 0);
	ASSERT_EQ(Loaded[1].Locations.Num(), Hand->GetNumBones());
	EXPECT_NEAR(Loaded[1].Locations[0].Size(), 0.0, 0.002);
	for (int32 Index = 0; Index < Loaded[1].Locations.Num(); ++Index)
	{
		EXPECT_NEAR(FVector::Dist(Loaded[1].Locations[Index], Hand->Gestures[1].Locations[Index]), 0.0, 0.002) << Index;
	}
	// Deleting a name that is not there keeps the list.
	Hand->DeleteGesture(TEXT("Nothing"));
	EXPECT_EQ(Reader->LoadGestures().Num(), 2);
	Hand->ClearGestures();
	EXPECT_EQ(Reader->LoadGestures().Num(), 0);
	std::filesystem::remove(File);
}

TEST_F(FVRSessionTest, AGestureRecordedWithOneHandSizeMatchesAHandOfAnotherSize)
{
	// The same open right hand, first small, then lost and tracked again half as large again.
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
	const FTransform Wrist(FRotator(0.0, 0.0, 0.0), FVector(30.0, 20.0, 120.0));
	ASSERT_TRUE(Script.AddHandGesture(0.3, EControllerHand::Right, FName(TEXT("open")), Wrist, 0.8f));
	ASSERT_TRUE(Script.AddHandGesture(1.0, EControllerHand::Right, FName(TEXT("open")), Wrist, 0.8f));
	ASSERT_TRUE(Script.AddHandLost(1.1, EControllerHand::Right));
	ASSERT_TRUE(Script.AddHandGesture(1.5, EControllerHand::Right, FName(TEXT("open")), Wrist, 1.4f));
	ASSERT_TRUE(Script.AddHandGesture(2.5, EControllerHand::Right, FName(TEXT("open")), Wrist, 1.4f));
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	UVornicOpenXRHandComponent* Hand = Character->RightHandController->GetOpenXRHandComponent();
	ASSERT_NE(Hand, nullptr);
	const std::filesystem::path File = std::filesystem::temp_directory_path() / ("vornic-gestures-sizes-" + std::to_string(getpid()) + ".txt");
	Hand->GesturesFilePath = UTF8_TO_TCHAR(File.string().c_str());
	Hand->Gestures.Reset();

	RunTo(0.7);
	ASSERT_TRUE(Hand->bHandScaled);
	const float SmallScale = Hand->HandScale;
	Hand->RecordGesture(TEXT("Open"));
	ASSERT_EQ(Hand->Gestures.Num(), 1);
	RunTo(2.0);
	ASSERT_TRUE(Hand->bHandScaled);
	// Both fits lie inside the allowed range, so the mesh follows the hand's size.
	EXPECT_NEAR(Hand->HandScale / SmallScale, 1.4 / 0.8, 0.01);
	FOpenXRHandGesture Found;
	ASSERT_TRUE(Hand->GetCurrentGesture(Found));
	EXPECT_EQ(Found.GestureName, TEXT("Open"));
	std::filesystem::remove(File);
}

TEST_F(FVRSessionTest, GesturesWaitForAHandMeshWithBones)
{
	FXRScript Script;
	Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
	AVornicVROculusCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	// Every joint at one point: the index tip touches the thumb tip.
	UVornicOpenXRHandComponent* Hand = NewObject<UVornicOpenXRHandComponent>(Character);
	Hand->HandSide = TEXT("Right");
	Hand->bHandTracked = true;
	Hand->JointTransforms.Init(FTransform::Identity, 26);
	TArray<FString> Pressed;
	Hand->OnHandGesturePressed.AddLambda([&Pressed](const FString& Name) { Pressed.Add(Name); });
	Hand->DetectGesture();
	EXPECT_TRUE(Pressed.IsEmpty());
	Hand->SetSkeletalMesh(LoadObject<USkeletalMesh>(nullptr, UVornicHandComponentReplica::RightHandMeshPath));
	ASSERT_GT(Hand->GetNumBones(), 0);
	Hand->DetectGesture();
	EXPECT_EQ(Pressed, (TArray<FString>{TEXT("RightIndexPinch")}));
}

// A gestures file past [VornicHands] MaxGesturesFileBytes is not read: the same file gives its
// template within the setting and none past it.
TEST(VRGesturesFile, AFilePastItsCapGivesNoTemplates)
{
	const std::filesystem::path File = std::filesystem::temp_directory_path() / ("vornic-gestures-cap-" + std::to_string(getpid()) + ".txt");
	const std::string Text = "{\"gestures\": [{\"gesture_name\": \"A\", \"locations\": [\"X=1 Y=2 Z=3\"]}]}";
	FILE* Out = std::fopen(File.c_str(), "w");
	ASSERT_NE(Out, nullptr);
	std::fputs(Text.c_str(), Out);
	std::fclose(Out);
	UVornicOpenXRHandComponent* Reader = NewObject<UVornicOpenXRHandComponent>();
	Reader->GesturesFilePath = UTF8_TO_TCHAR(File.string().c_str());
	for (const bool bLowered : {false, true})
	{
		VornicTests::FScopedSetting Cap(TEXT("VornicHands"), TEXT("MaxGesturesFileBytes"), bLowered ? TEXT("16") : TEXT("4194304"));
		EXPECT_EQ(Reader->LoadGestures().Num(), bLowered ? 0 : 1) << (bLowered ? "lowered" : "default");
	}
	std::filesystem::remove(File);
}

TEST(VRGesturesFile, MalformedFilesGiveNoTemplates)
{
	const std::filesystem::path File = std::filesystem::temp_directory_path() / ("vornic-gestures-bad-" + std::to_string(getpid()) + ".txt");
	UVornicOpenXRHandComponent* Reader = NewObject<UVornicOpenXRHandComponent>();
	Reader->GesturesFilePath = UTF8_TO_TCHAR(File.string().c_str());
	struct FCase
	{
		const char* Text;
		int32 Gestures;
		int32 Locations;
	};
	const FCase Cases[] = {
		{"not json", 0, 0},
		{"{\"gestures\": 3}", 0, 0},
		{"{\"gestures\": [{\"gesture_name\": \"A\", \"locations\": [\"X=1 Y=2 Z=3\", \"X=1 Y=2\", \"X=nan Y=0 Z=0\", 7]}]}", 1, 1},
		{"{\"gestures\": [{\"gesture_name\": \"A\"}, 5]}", 1, 0},
	};
	for (const FCase& Case : Cases)
	{
		FILE* Out = std::fopen(File.c_str(), "w");
		ASSERT_NE(Out, nullptr);
		std::fputs(Case.Text, Out);
		std::fclose(Out);
		const TArray<FOpenXRHandGesture> Loaded = Reader->LoadGestures();
		ASSERT_EQ(Loaded.Num(), Case.Gestures) << Case.Text;
		if (Case.Gestures > 0)
		{
			EXPECT_EQ(Loaded[0].Locations.Num(), Case.Locations) << Case.Text;
		}
	}
	std::filesystem::remove(File);
	EXPECT_EQ(Reader->LoadGestures().Num(), 0);
}

TEST(VRGesturesFile, TheUsersGesturesAreInTheUserDataFolderAndOutOfScriptsReach)
{
	const FString Data = FVornicPathsManager::Get()->GetDataDirectory();
	ASSERT_FALSE(Data.IsEmpty());
	EXPECT_EQ(UVornicOpenXRHandComponent::GetDefaultGesturesFilePath(), Data + TEXT("OpenXRGestures.txt"));
	// Scene scripts and graphs call what reflection offers: none of the file's writers.
	const UClass* Hand = UVornicOpenXRHandComponent::StaticClass();
	for (const TCHAR* Writer : {TEXT("RecordGesture"), TEXT("DeleteGesture"), TEXT("ClearGestures"), TEXT("WriteGesturesToFile")})
	{
		EXPECT_EQ(Hand->FindFunctionByName(FName(Writer)), nullptr) << TCHAR_TO_UTF8(Writer);
	}
}
