// Poses between the machines of a room: the fast path keeps only each peer's newest pose as the
// relay socket's intake read it and leaves anything it cannot attribute to the way of other frames; a pose moves the peer's avatar, its hands,
// beams and tracked joints, tolerating partial fields; the own pose goes out on change or every 1.5 s;
// three machines joined through the WebSocket relay see each other's avatars follow their users.
#include "RoomMachines.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicPlayerState.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Collab/VornicCollabPeerController.h"
#include "Collab/VornicRelaySpace.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/GameInstance.h"
#include "EngineUtils.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

#include <string>

using namespace VornicRoomTests;

namespace
{
	AVornicCollabPeerAvatar* AvatarOf(const FViewerMachine& On, int32 PeerId)
	{
		AVornicController* Proxy = On.PeerUser(PeerId);
		return Proxy ? Cast<AVornicCollabPeerAvatar>(Proxy->GetPawn()) : nullptr;
	}

	// A pose text as the relay hands it on: the sender's fields, then "from".
	FString PoseText(const FString& Fields, int32 From)
	{
		return FString::Printf(TEXT("{\"t\":\"pose\",%s,\"from\":%d}"), *Fields, From);
	}

	// The local user stands at a place and looks in a direction (its camera's view).
	AVornicDesktopCharacter* GiveBody(FViewerMachine& M)
	{
		AVornicDesktopCharacter* Body = M.Machine.World->SpawnActor<AVornicDesktopCharacter>(FVector::ZeroVector, FRotator::ZeroRotator);
		M.Local->Possess(Body);
		return Body;
	}

	void Look(AVornicDesktopCharacter* Body, const FVector& At, const FRotator& View)
	{
		Body->CameraComponent->SetWorldLocationAndRotation(At, View);
	}

	// The room harness's worlds do not begin play, so their actors are not ticked by the world: a
	// frame of the machine also ticks its peer avatars.
	void Frames(FViewerMachine& M, int32 Count)
	{
		for (int32 I = 0; I < Count; ++I)
		{
			M.Frame();
			for (TActorIterator<AVornicCollabPeerAvatar> It(M.Machine.World); It; ++It)
			{
				It->Tick(1.0f / 60.0f);
			}
		}
	}

	using RoomPoses = FHostAndGuestRoom;
}

TEST_F(RoomPoses, TheFastPathTakesOnlyPosesItCanAttributeAndKeepsTheNewestOfEachPeer)
{
	UVornicCollabSceneSession* S = Guest.Session;
	struct FCase
	{
		const TCHAR* Text;
		bool bTaken;
		int32 Peer;
	};
	const FCase Cases[] = {
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0],\"from\":3}"), true, 3},
		{TEXT("{ \"t\" : \"pose\" , \"p\":[0,1,0], \"from\" :\t12}"), true, 12},
		{TEXT("{\"t\":\"Pose\",\"p\":[0,1,0],\"from\":3}"), false, -1},
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0],\"from\":-3}"), false, -1},
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0],\"from\":\"3\"}"), false, -1},
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0]}"), false, -1},
		{TEXT("{\"t\":\"ev\",\"k\":\"xf\",\"from\":3}"), false, -1},
		{TEXT("{\"t\":\"pos"), false, -1},
		// A nested "from" is another object's field; a second, escaped or other-cased one at the top
		// is the reader's to judge, so the text takes the parsing way (which drops it).
		{TEXT("{\"h\":{\"from\":5},\"t\":\"pose\",\"p\":[0,1,0],\"from\":7}"), true, 7},
		{TEXT("{\"from\":7,\"t\":\"pose\",\"p\":[0,1,0],\"fr\\u006fm\":5}"), false, -1},
		{TEXT("{\"from\":7,\"t\":\"pose\",\"p\":[0,1,0],\"FROM\":5}"), false, -1},
		{TEXT("{\"from\":7,\"t\":\"pose\",\"T\":\"ev\",\"k\":\"end\"}"), false, -1},
		{TEXT("{\"from\":7,\"x\":{\"t\":\"pose\"},\"t\":\"ev\"}"), false, -1},
		{TEXT("{\"from\":7.5,\"t\":\"pose\"}"), false, -1},
		{TEXT("{\"from\":07,\"t\":\"pose\"}"), false, -1},
		{TEXT("{\"from\":7,\"t\":\"pose\"} x"), false, -1},
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0],\"from\":99999999999}"), false, -1},
		// The head is read by the readers' grammar: escapes as they read them, and no text they refuse.
		{TEXT("{\"t\":\"p\\u006fse\",\"s\":\"a\\\"b\",\"p\":[0,1,0],\"from\":1e1}"), true, 10},
		{TEXT("{\"t\":\"pose\",\"h\":{\"l\":1],\"from\":5}"), false, -1},
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0],\"y\":NaN,\"from\":5}"), false, -1},
		{TEXT("{\"t\":\"pose\",\"p\":[0,1,0],\"from\":+5}"), false, -1},
	};
	for (const FCase& Case : Cases)
	{
		S->LatestPoses.Reset();
		const FVornicRelayFrame Frame = ReadAsTheIntake(Case.Text);
		EXPECT_EQ(S->TakeRawPose(Frame), Case.bTaken) << TCHAR_TO_UTF8(Case.Text);
		if (Case.bTaken)
		{
			ASSERT_TRUE(S->LatestPoses.Contains(Case.Peer)) << TCHAR_TO_UTF8(Case.Text);
			EXPECT_EQ(S->LatestPoses[Case.Peer], Frame.Message) << "kept as the intake read it";
		}
		else
		{
			EXPECT_EQ(S->LatestPoses.Num(), 0) << TCHAR_TO_UTF8(Case.Text);
		}
	}

	// A pose longer than any pose is not kept raw (the frame would read it on the game thread): it
	// goes the way of every other frame, read off that thread.
	S->LatestPoses.Reset();
	const FString Padded = PoseText(FString::Printf(TEXT("\"p\":[0,1,0],\"pad\":\"%s\""), *FString::ChrN(UVornicCollabSceneSession::MaxRawPoseChars, TEXT('x'))), 3);
	EXPECT_FALSE(S->TakeRawPose(ReadAsTheIntake(Padded)));
	EXPECT_TRUE(S->LatestPoses.IsEmpty());

	// Two poses of the host in one frame: only the second is parsed and applied (the first pose snaps
	// the avatar, so its place shows which one came through).
	S->LatestPoses.Reset();
	ASSERT_TRUE(S->TakeRawPose(ReadAsTheIntake(PoseText(TEXT("\"p\":[1,1,1]"), Host.PeerId))));
	ASSERT_TRUE(S->TakeRawPose(ReadAsTheIntake(PoseText(TEXT("\"p\":[2,1.5,-1]"), Host.PeerId))));
	EXPECT_EQ(S->LatestPoses.Num(), 1);
	S->ApplyLatestPoses();
	EXPECT_TRUE(S->LatestPoses.IsEmpty());
	AVornicCollabPeerAvatar* HostAvatar = AvatarOf(Guest, Host.PeerId);
	ASSERT_NE(HostAvatar, nullptr);
	EXPECT_TRUE(HostAvatar->GetActorLocation().Equals(VornicRelaySpace::ToUE(2, 1.5, -1), 1e-6)) << TCHAR_TO_UTF8(*HostAvatar->GetActorLocation().ToString());
	// What is applied is the pose as the intake read it (off the game thread): its text is not read
	// again.
	FVornicRelayFrame Read = ReadAsTheIntake(PoseText(TEXT("\"p\":[2,1.5,-1],\"h\":{\"l\":[1,2,3,0,0,0,1]}"), Host.PeerId));
	Read.Text = PoseText(TEXT("\"p\":[2,1.5,-1],\"h\":{\"l\":[7,7,7,0,0,0,1]}"), Host.PeerId);
	ASSERT_TRUE(S->TakeRawPose(Read));
	S->ApplyLatestPoses();
	ASSERT_TRUE(HostAvatar->GetHandTarget(true).IsSet());
	EXPECT_TRUE(HostAvatar->GetHandTarget(true)->GetLocation().Equals(VornicRelaySpace::ToUE(1, 2, 3), 1e-6));
	// A pose kept under one peer that names another goes unapplied.
	S->LatestPoses.Add(Host.PeerId, ReadAsTheIntake(PoseText(TEXT("\"p\":[9,9,9]"), 9)).Message);
	S->ApplyLatestPoses();
	EXPECT_TRUE(HostAvatar->GetActorLocation().Equals(VornicRelaySpace::ToUE(2, 1.5, -1), 1e-6));
}

TEST_F(RoomPoses, APoseMovesTheAvatarAndItsHandsAndToleratesPartialFields)
{
	UVornicCollabSceneSession* S = Guest.Session;
	AVornicCollabPeerAvatar* Avatar = AvatarOf(Guest, Host.PeerId);
	AVornicController* Proxy = Guest.PeerUser(Host.PeerId);
	ASSERT_TRUE(Avatar && Proxy);
	EXPECT_FALSE(Avatar->HasPose());
	EXPECT_FALSE(Avatar->NameTag->IsVisible()) << "nothing shows before the first pose";
	const auto Pose = [&](const FString& Fields) {
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(PoseText(Fields, Host.PeerId));
		ASSERT_TRUE(Message.IsValid()) << TCHAR_TO_UTF8(*Fields);
		S->HandleMessage(Message.ToSharedRef());
	};

	// Without a position the whole pose is ignored.
	Pose(TEXT("\"p\":[1,2],\"m\":\"w\""));
	EXPECT_FALSE(Avatar->HasPose());

	// A walking desktop user: head and body show; defaults for what is missing.
	Pose(TEXT("\"p\":[1,1.6,2],\"y\":0.5,\"x\":-0.1"));
	EXPECT_TRUE(Avatar->HasPose());
	EXPECT_TRUE(Avatar->GetActorLocation().Equals(VornicRelaySpace::ToUE(1, 1.6, 2), 1e-6));
	const FRotator View = VornicRelaySpace::ViewToUE(0.5, -0.1);
	EXPECT_NEAR(Avatar->GetViewRotation().Yaw, View.Yaw, 1e-3);
	EXPECT_NEAR(Avatar->GetViewRotation().Pitch, View.Pitch, 1e-3);
	EXPECT_TRUE(Avatar->HeadMesh->IsVisible());
	EXPECT_TRUE(Avatar->BodyMesh->IsVisible());
	EXPECT_TRUE(Avatar->NameTag->IsVisible());
	EXPECT_EQ(Proxy->GetViewerMode(), ENavigationMode::eDesktop);
	EXPECT_EQ(Proxy->GetDeviceDataCategory(), EDeviceCategory::eDesktopComputer);
	EXPECT_FALSE(Avatar->LeftController->IsVisible());

	// Navigation and device are clamped; a string is no number.
	struct FNav
	{
		const TCHAR* Fields;
		ENavigationMode Nav;
		EDeviceCategory Dev;
	};
	const FNav Navs[] = {
		{TEXT("\"p\":[1,1.6,2],\"nav\":15,\"dev\":9"), ENavigationMode::eVROculusMobile, EDeviceCategory::eStandaloneHMD},
		{TEXT("\"p\":[1,1.6,2],\"nav\":\"4\",\"dev\":-2"), ENavigationMode::eDesktop, EDeviceCategory::eUnitialized},
		{TEXT("\"p\":[1,1.6,2],\"nav\":1e300,\"dev\":2.7"), ENavigationMode::eVROculusMobile, EDeviceCategory::eTouchScreen},
		{TEXT("\"p\":[1,1.6,2],\"h\":{}"), ENavigationMode::eVR, EDeviceCategory::eDesktopComputer},
		{TEXT("\"p\":[1,1.6,2],\"m\":\"M\""), ENavigationMode::eMechanical, EDeviceCategory::eDesktopComputer},
	};
	for (const FNav& Case : Navs)
	{
		Pose(Case.Fields);
		EXPECT_EQ(Proxy->GetViewerMode(), Case.Nav) << TCHAR_TO_UTF8(Case.Fields);
		EXPECT_EQ(Proxy->GetDeviceDataCategory(), Case.Dev) << TCHAR_TO_UTF8(Case.Fields);
	}
	// A mechanical peer shows nothing, not even its plate; a flying one a head without a body.
	EXPECT_EQ(Avatar->GetMode(), EVornicPeerMode::Mechanical);
	EXPECT_FALSE(Avatar->NameTag->IsVisible());
	EXPECT_FALSE(Avatar->HeadMesh->IsVisible());
	Pose(TEXT("\"p\":[1,1.6,2],\"m\":\"f\""));
	EXPECT_TRUE(Avatar->HeadMesh->IsVisible());
	EXPECT_FALSE(Avatar->BodyMesh->IsVisible());

	// Controllers: 7 numbers place a hand without a beam, 8 give it a beam, 11 its direction; a short
	// array leaves the side absent.
	Pose(TEXT("\"p\":[1,1.6,2],\"h\":{\"l\":[0.2,1.2,1.5,0,0,0,1],\"r\":[0.1,1.1,1.4,0,0,0,1,2.5,0,0,1]}"));
	ASSERT_TRUE(Avatar->GetHandTarget(true).IsSet());
	ASSERT_TRUE(Avatar->GetHandTarget(false).IsSet());
	EXPECT_TRUE(Avatar->GetHandTarget(true)->GetLocation().Equals(VornicRelaySpace::ToUE(0.2, 1.2, 1.5), 1e-6));
	EXPECT_TRUE(Avatar->LeftController->GetComponentLocation().Equals(VornicRelaySpace::ToUE(0.2, 1.2, 1.5), 1e-6)) << "a new hand snaps";
	EXPECT_EQ(Avatar->GetBeamLength(true), 0.0f);
	EXPECT_FLOAT_EQ(Avatar->GetBeamLength(false), 250.0f);
	EXPECT_TRUE(Avatar->LeftController->IsVisible());
	EXPECT_FALSE(Avatar->LeftBeam->IsVisible());
	EXPECT_TRUE(Avatar->RightBeam->IsVisible());
	Pose(TEXT("\"p\":[1,1.6,2],\"h\":{\"l\":[0.2,1.2,1.5,0,0,0],\"r\":[0.1,1.1,1.4,0,0,0,1,-3]}"));
	EXPECT_FALSE(Avatar->GetHandTarget(true).IsSet());
	EXPECT_FALSE(Avatar->LeftController->IsVisible());
	EXPECT_EQ(Avatar->GetBeamLength(false), 0.0f) << "a negative beam is off";

	// Joints: exactly 100 numbers make 25 positions from the wrist and millimetre offsets; fewer make
	// none (the controller shows again).
	FString Joints = TEXT("0.1,1.0,0.3");
	for (int32 K = 1; K < 25; ++K)
	{
		Joints += FString::Printf(TEXT(",%d,%d,%d"), K * 10, K, -K);
	}
	for (int32 K = 0; K < 25; ++K)
	{
		Joints += TEXT(",80");
	}
	Pose(FString::Printf(TEXT("\"p\":[1,1.6,2],\"h\":{\"l\":[0.2,1.2,1.5,0,0,0,1]},\"j\":{\"r\":[%s],\"l\":[1,2,3]}"), *Joints));
	ASSERT_EQ(Avatar->GetJointTargets(false).Num(), 25);
	EXPECT_EQ(Avatar->GetJointTargets(true).Num(), 0);
	EXPECT_TRUE(Avatar->GetJointTargets(false)[0].Equals(VornicRelaySpace::ToUE(0.1, 1.0, 0.3), 1e-6));
	EXPECT_TRUE(Avatar->GetJointTargets(false)[24].Equals(VornicRelaySpace::ToUE(0.1 + 0.24, 1.0 + 0.024, 0.3 - 0.024), 1e-6));
	EXPECT_EQ(Avatar->GetJoints(false).Num(), 25) << "a new joint set snaps";
	EXPECT_TRUE(Proxy->GetHandTrackingEnabled()) << "joints mean hand tracking unless told otherwise";
	EXPECT_TRUE(Avatar->LeftController->IsVisible()) << "the controller of the other side stays";

	// Mutated fields never crash and never move the avatar anywhere unusable.
	for (const TCHAR* Fields : {TEXT("\"p\":[1e300,0,0]"), TEXT("\"p\":[\"a\",{},null]"), TEXT("\"p\":{}"), TEXT("\"p\":[1,1,1],\"h\":[1,2]"),
			 TEXT("\"p\":[1,1,1],\"h\":{\"l\":[1e300,0,0,0,0,0,1]}"), TEXT("\"p\":[1,1,1],\"j\":{\"l\":\"x\"}"), TEXT("\"p\":[1,1,1],\"y\":1e300,\"x\":\"q\"")})
	{
		Pose(Fields);
		EXPECT_FALSE(Avatar->GetActorLocation().ContainsNaN()) << TCHAR_TO_UTF8(Fields);
		EXPECT_LT(Avatar->GetActorLocation().GetAbsMax(), 1.0e9) << TCHAR_TO_UTF8(Fields);
	}
	// A pose of a peer without an avatar is ignored.
	const TSharedPtr<FJsonObject> Stranger = VornicCollab::FromJson(PoseText(TEXT("\"p\":[1,1,1]"), 77));
	S->HandleMessage(Stranger.ToSharedRef());
}

TEST_F(RoomPoses, AStillUserSendsOnePosePerOneAndAHalfSecondsAndTurnsCountWrapped)
{
	AVornicDesktopCharacter* Body = GiveBody(Host);
	ASSERT_NE(Body, nullptr);
	Look(Body, FVector(100, 0, 170), FRotator(0, 179.9, 0));
	UVornicCollabSceneSession* S = Host.Session;
	const auto Sent = [&] {
		Relay.Deliver();
		int32 N = 0;
		for (const FString& Text : Relay.Seen)
		{
			N += Text.Contains(TEXT("\"t\":\"pose\"")) ? 1 : 0;
		}
		return N;
	};
	const double T0 = 1000.0;
	S->StreamPose(T0);
	EXPECT_EQ(Sent(), 1) << "the first pose always goes";
	// Standing still: nothing until strictly more than 1.5 s have passed.
	for (double T = T0 + 0.1; T <= T0 + 1.5; T += 0.1)
	{
		S->StreamPose(T);
	}
	EXPECT_EQ(Sent(), 1);
	S->StreamPose(T0 + 1.51);
	EXPECT_EQ(Sent(), 2);
	// Within 0.08 s nothing leaves, whatever changed.
	Look(Body, FVector(300, 0, 170), FRotator(0, 179.9, 0));
	S->StreamPose(T0 + 1.55);
	EXPECT_EQ(Sent(), 2);
	S->StreamPose(T0 + 1.6);
	EXPECT_EQ(Sent(), 3) << "a step of a metre sends";
	// A turn across the back is 0.2 degrees: no pose; a pitch of 0.3 degrees sends one.
	Look(Body, FVector(300, 0, 170), FRotator(0, -179.9, 0));
	S->StreamPose(T0 + 1.7);
	EXPECT_EQ(Sent(), 3);
	Look(Body, FVector(300, 0, 170), FRotator(0.3, -179.9, 0));
	S->StreamPose(T0 + 1.8);
	EXPECT_EQ(Sent(), 4);
	// A peer joining makes the next pose leave at once.
	Relay.Deliver();
	S->AddPeer(9);
	S->StreamPose(T0 + 1.9);
	EXPECT_EQ(Sent(), 5);

	// The pose as it travels: wire position, view angles, mode, navigation, device, tracking.
	const TSharedPtr<FJsonObject> Last = VornicCollab::FromJson(Relay.Seen.Last());
	ASSERT_TRUE(Last.IsValid());
	TArray<double> P;
	ASSERT_TRUE(VornicCollab::JsonNumbers(Last, TEXT("p"), P, 3));
	const FVector Wire = VornicRelaySpace::ToBabylon(FVector(300, 0, 170));
	EXPECT_NEAR(P[0], Wire.X, 1e-4);
	EXPECT_NEAR(P[1], Wire.Y, 1e-4);
	EXPECT_NEAR(P[2], Wire.Z, 1e-4);
	EXPECT_EQ(VornicCollab::JsonString(Last, TEXT("m"), TEXT("?")), TEXT("w"));
	EXPECT_TRUE(Last->HasField(TEXT("nav")) && Last->HasField(TEXT("dev")) && Last->HasField(TEXT("ht")));
	EXPECT_FALSE(Last->HasField(TEXT("h")) || Last->HasField(TEXT("j"))) << "a desktop user has no hands";

	// The guest's avatar of the host stands where the host's view is.
	AVornicCollabPeerAvatar* HostOnGuest = AvatarOf(Guest, Host.PeerId);
	ASSERT_NE(HostOnGuest, nullptr);
	Frames(Guest, 240);
	EXPECT_TRUE(HostOnGuest->GetActorLocation().Equals(FVector(300, 0, 170), 0.01)) << TCHAR_TO_UTF8(*HostOnGuest->GetActorLocation().ToString());
}

TEST_F(RoomPoses, AvatarSmoothingAndNamePlates)
{
	AVornicCollabPeerAvatar* Avatar = AvatarOf(Guest, Host.PeerId);
	ASSERT_NE(Avatar, nullptr);
	Avatar->SetPoseTarget(FVector(0, 0, 100), FRotator(0, 170, 0), EVornicPeerMode::Walk);
	Avatar->SetPoseTarget(FVector(100, 0, 100), FRotator(10, -170, 0), EVornicPeerMode::Walk);
	Frames(Guest, 1);
	const float Alpha = 1.0f - FMath::Exp(-12.0f / 60.0f);
	EXPECT_NEAR(Avatar->GetActorLocation().X, 100.0 * Alpha, 1e-3);
	EXPECT_NEAR(Avatar->GetViewRotation().Yaw, 170.0 + 20.0 * Alpha, 1e-3) << "the yaw turns the short way round";
	Frames(Guest, 240);
	EXPECT_NEAR(Avatar->GetActorLocation().X, 100.0, 1e-3);
	EXPECT_NEAR(FRotator::NormalizeAxis(Avatar->GetViewRotation().Yaw), -170.0, 1e-3);
	EXPECT_NEAR(Avatar->GetViewRotation().Pitch, 10.0, 1e-3);

	// Name forms.
	struct FName3
	{
		const TCHAR* Name;
		const TCHAR* First;
		const TCHAR* Initials;
	};
	const FName3 Names[] = {
		{TEXT("MaryJane Smith-Jones"), TEXT("Mary"), TEXT("MJS")},
		{TEXT("Alexander"), TEXT("Alexander"), TEXT("Ale")},
		{TEXT("bo"), TEXT("bo"), TEXT("bo")},
		{TEXT("ann_lee.x"), TEXT("ann"), TEXT("ALX")},
		{TEXT("\u00e9lodie martin"), TEXT("\u00e9lodie"), TEXT("\u00e9M")},
		{TEXT(""), TEXT(""), TEXT("")},
	};
	for (const FName3& Case : Names)
	{
		FString Forms[3];
		AVornicCollabPeerAvatar::MakeNameForms(Case.Name, Forms);
		EXPECT_EQ(Forms[0], Case.Name);
		EXPECT_EQ(Forms[1], Case.First) << TCHAR_TO_UTF8(Case.Name);
		// Letter case counts: only a to z are raised.
		EXPECT_TRUE(Forms[2].Equals(Case.Initials, ESearchCase::CaseSensitive)) << TCHAR_TO_UTF8(Case.Name) << " gives " << TCHAR_TO_UTF8(*Forms[2]);
	}
	EXPECT_FLOAT_EQ(AVornicCollabPeerAvatar::NameTagGrow(500.0f), 1.0f);
	EXPECT_FLOAT_EQ(AVornicCollabPeerAvatar::NameTagGrow(2200.0f), 2.0f);
	EXPECT_FLOAT_EQ(AVornicCollabPeerAvatar::NameTagGrow(5000.0f), 3.0f);

	// A plate whose full name would be 200 cm wide at grow 3 shows the first name; one whose first
	// name is too wide as well shows the initials, grown no wider than the maximum.
	FVornicRelayPeer Peer;
	Peer.Id = Host.PeerId;
	Peer.Name = TEXT("MaryJane Smith-Jones");
	Avatar->SetPeer(Peer, false);
	float Grow = 3.0f;
	Avatar->UpdateNameTagForm(Grow, 200.0f / 3.0f);
	EXPECT_EQ(Avatar->GetNameForm(), 1);
	EXPECT_LE(Grow, 3.0f);
	Grow = 3.0f;
	Avatar->UpdateNameTagForm(Grow, 400.0f);
	EXPECT_EQ(Avatar->GetNameForm(), 2);
	Grow = 1.0f;
	Avatar->UpdateNameTagForm(Grow, 400.0f);
	EXPECT_EQ(Avatar->GetNameForm(), 0) << "never shortened up close";

	// Plate only: the plate, nothing else.
	Avatar->SetPeer(Peer, true);
	EXPECT_TRUE(Avatar->NameTag->IsVisible());
	EXPECT_FALSE(Avatar->HeadMesh->IsVisible());
	Avatar->SetObserved(true);
	EXPECT_FALSE(Avatar->NameTag->IsVisible());
}

// Three machines that join by their tickets through the WebSocket relay: every user moves, and every
// other machine's avatar of that user follows.
TEST(RoomPosesRelay, ThreeMachinesSeeEachOthersAvatarsFollowTheirUsers)
{
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer Relay;
	FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
	const auto Ticket = [](bool bHost, const TCHAR* Name) {
		FVornicCollabSceneTicket T = LaunchTicket(bHost, TEXT("room-poses"));
		T.LobbyGuid = TEXT("lobby-poses");
		T.DisplayName = Name;
		return T;
	};
	FViewerMachine A(Engine.GetEngine(), 0, Ticket(true, TEXT("Host")));
	FViewerMachine B(Engine.GetEngine(), 1, Ticket(false, TEXT("Ada")));
	FViewerMachine C(Engine.GetEngine(), 2, Ticket(false, TEXT("Bo Lee")));
	FViewerMachine* All[] = {&A, &B, &C};
	AVornicDesktopCharacter* Bodies[3] = {};
	for (int32 I = 0; I < 3; ++I)
	{
		Bodies[I] = GiveBody(*All[I]);
		ASSERT_NE(Bodies[I], nullptr);
		All[I]->Session->OnWorldBeginPlay(*All[I]->Machine.World);
		All[I]->Machine.GameState->SceneStartDelegate.Broadcast();
	}
	const auto Run = [&](const std::function<bool()>& Done) {
		return VornicTests::PumpUntil([&] {
			FPlatformTime::AdvanceManualClock(1.0 / 60.0);
			for (FViewerMachine* M : All)
			{
				Frames(*M, 1);
			}
			return Done();
		});
	};
	ASSERT_TRUE(Run([&] {
		for (FViewerMachine* M : All)
		{
			if (M->Session->MyPeerId == -1 || M->Session->NumPeers() != 2)
			{
				return false;
			}
		}
		return true;
	}));
	// Each machine's avatar of another carries that user's name on its plate.
	AVornicCollabPeerAvatar* BoOnA = AvatarOf(A, C.Session->MyPeerId);
	ASSERT_NE(BoOnA, nullptr);
	EXPECT_EQ(BoOnA->GetPeer().Name, TEXT("Bo Lee"));

	const FVector Places[3] = {FVector(100, 0, 170), FVector(-200, 300, 160), FVector(0, -400, 150)};
	for (int32 I = 0; I < 3; ++I)
	{
		Look(Bodies[I], Places[I], FRotator(0, 30.0 * I, 0));
	}
	const auto AllFollow = [&](double Tolerance) {
		for (int32 Viewer = 0; Viewer < 3; ++Viewer)
		{
			for (int32 Seen = 0; Seen < 3; ++Seen)
			{
				const AVornicCollabPeerAvatar* Avatar = Seen == Viewer ? nullptr : AvatarOf(*All[Viewer], All[Seen]->Session->MyPeerId);
				if (Seen != Viewer && (!Avatar || !Avatar->GetActorLocation().Equals(Places[Seen], Tolerance)))
				{
					return false;
				}
			}
		}
		return true;
	};
	ASSERT_TRUE(Run([&] { return AllFollow(0.5); }));

	// Ada walks on: both other machines' avatars of her follow.
	const FVector Walked(400, 300, 160);
	Look(Bodies[1], Walked, FRotator(0, 90, 0));
	ASSERT_TRUE(Run([&] {
		const AVornicCollabPeerAvatar* OnA = AvatarOf(A, B.Session->MyPeerId);
		const AVornicCollabPeerAvatar* OnC = AvatarOf(C, B.Session->MyPeerId);
		return OnA && OnC && OnA->GetActorLocation().Equals(Walked, 0.5) && OnC->GetActorLocation().Equals(Walked, 0.5);
	}));

	// A forged pose that names another sender inside it does not move that sender's avatar.
	const int32 HostId = A.Session->MyPeerId;
	const AVornicCollabPeerAvatar* HostOnC = AvatarOf(C, HostId);
	ASSERT_NE(HostOnC, nullptr);
	const FVector HostAt = HostOnC->GetActorLocation();
	const std::string Forged = "{\"t\":\"pose\",\"h\":{\"from\":" + std::to_string(HostId) + "},\"p\":[50,50,50],\"from\":" + std::to_string(HostId)
		+ ",\"from\":" + std::to_string(B.Session->MyPeerId) + "}";
	Relay.SendAsIs("room-poses", C.Session->MyPeerId, Forged);
	for (int32 I = 0; I < 30; ++I)
	{
		Run([] { return true; });
	}
	EXPECT_TRUE(HostOnC->GetActorLocation().Equals(HostAt, 0.5)) << TCHAR_TO_UTF8(*HostOnC->GetActorLocation().ToString());
}

TEST_F(RoomPoses, APeersArtIsReadOnlyFromPublicWebAddresses)
{
	for (const TCHAR* Address : {TEXT("https://cdn.example/a.vrsim"), TEXT("HTTP://cdn.example/b")})
	{
		EXPECT_TRUE(AVornicCollabPeerAvatar::IsPeerArtAddress(Address)) << TCHAR_TO_UTF8(Address);
	}
	for (const TCHAR* Address : {TEXT("/etc/passwd"), TEXT("file:///etc/passwd"), TEXT("../../x.vrsim"), TEXT("ftp://h/x"), TEXT(""),
			 TEXT("http://127.0.0.1:8080/a.vrpackage"), TEXT("http://localhost/a.vrpackage"), TEXT("https://10.0.0.2/a.vrpackage"), TEXT("http://h/b")})
	{
		EXPECT_FALSE(AVornicCollabPeerAvatar::IsPeerArtAddress(Address)) << TCHAR_TO_UTF8(Address);
	}
	AVornicCollabPeerAvatar* Avatar = AvatarOf(Guest, Host.PeerId);
	ASSERT_NE(Avatar, nullptr);
	FVornicRelayPeer Peer;
	Peer.Id = Host.PeerId;
	Peer.Name = TEXT("Host");
	Peer.Avatar = TEXT("/etc/passwd");
	Peer.RightHand = TEXT("file:///home/user/hand.vrsim");
	Avatar->SetPeer(Peer, false);
	EXPECT_EQ(Avatar->GetAvatarDocument(), nullptr);
	Avatar->SetPoseTarget(FVector(0, 0, 100), FRotator::ZeroRotator, EVornicPeerMode::Walk);
	Avatar->SetHandTargets(TOptional<FTransform>(), FTransform(FVector(20, 0, 90)));
	EXPECT_EQ(Avatar->GetHandArt(false), nullptr);
	EXPECT_FALSE(Avatar->IsChosenAvatarShown());
	EXPECT_TRUE(Avatar->HeadMesh->IsVisible()) << "the built-in head stays";
	EXPECT_TRUE(Avatar->RightController->IsVisible()) << "the controller stays";
}

TEST_F(RoomPoses, AHeldNodeStreamsWhileHeldAndLandsOnItsRestPoseWhenLetGo)
{
	AVornicTransformNode* CupOnHost = Host.Node(11);
	AVornicTransformNode* CupOnGuest = Guest.Node(11);
	for (AVornicTransformNode* Cup : {CupOnHost, CupOnGuest})
	{
		Cup->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	}
	UVornicCollabSceneSession* S = Host.Session;
	const FString Guid = S->NodeGuid(CupOnHost);
	const auto Xfs = [&] {
		Relay.Deliver();
		return Relay.Of(TEXT("xf"));
	};
	S->NotifyGrab(CupOnHost, true);
	ASSERT_TRUE(S->LocalHolds.Contains(Guid));
	CupOnHost->SetActorLocation(FVector(40, 10, 90));
	const double T0 = 500.0;
	S->StreamCarries(T0);
	S->StreamCarries(T0 + 0.02);
	EXPECT_EQ(Xfs().Num(), 1) << "at most every 0.05 s";
	CupOnHost->SetActorLocation(FVector(60, 10, 90));
	S->StreamCarries(T0 + 0.06);
	TArray<TSharedPtr<FJsonObject>> Sent = Xfs();
	ASSERT_EQ(Sent.Num(), 2);
	EXPECT_FALSE(VornicCollab::JsonBool(Sent.Last(), TEXT("fin"), false));
	EXPECT_TRUE(Guest.Session->GetGlides().Contains(Guid)) << "a carried node glides on the peer";

	// Let go: the release carries where the node was let go, and the peer lands it there exactly. A
	// node that does not simulate was not thrown: no rest pose follows and no knock window opens.
	CupOnHost->SetActorLocation(FVector(75, 10, 0));
	S->NotifyGrab(CupOnHost, false);
	EXPECT_FALSE(S->LocalHolds.Contains(Guid));
	EXPECT_FALSE(S->Settling.Contains(Guid));
	EXPECT_EQ(S->KnockWindowEnd, 0.0);
	S->SendRestPoses(T0 + 0.1);
	EXPECT_EQ(Xfs().Num(), 2);
	EXPECT_FALSE(Guest.Session->GetGlides().Contains(Guid));
	EXPECT_TRUE(CupOnGuest->GetActorLocation().Equals(FVector(75, 10, 0), 1e-3)) << TCHAR_TO_UTF8(*CupOnGuest->GetActorLocation().ToString());

	// A settling body at rest is reported once, as a final transform.
	S->NoteThrow(Guid, T0 + 0.1);
	S->SendRestPoses(T0 + 0.15);
	Sent = Xfs();
	ASSERT_EQ(Sent.Num(), 3);
	EXPECT_TRUE(VornicCollab::JsonBool(Sent.Last(), TEXT("fin"), false));
	EXPECT_FALSE(S->Settling.Contains(Guid)) << "a body at rest is reported once";

	// A rest pose reported by a peer ends this machine's own report of that body.
	Guest.Session->NoteThrow(Guid, T0);
	ASSERT_TRUE(Guest.Session->Settling.Contains(Guid));
	S->NoteThrow(Guid, T0);
	S->SendRestPoses(T0 + 0.2);
	Relay.Deliver();
	EXPECT_FALSE(Guest.Session->Settling.Contains(Guid));
}

TEST_F(RoomPoses, APeerThatLeavesTakesItsStandInAvatarAndPlayerStateAlong)
{
	const auto Count = [this](UClass* Class) {
		int32 N = 0;
		for (TActorIterator<AActor> It(Guest.Machine.World); It; ++It)
		{
			N += It->IsA(Class) && !It->IsActorBeingDestroyed() ? 1 : 0;
		}
		return N;
	};
	AVornicController* Proxy = Guest.PeerUser(Host.PeerId);
	ASSERT_NE(Proxy, nullptr);
	AVornicPlayerState* State = Cast<AVornicPlayerState>(Proxy->PlayerState);
	ASSERT_NE(State, nullptr) << "the stand-in has a player state of its own";
	const int32 Avatars = Count(AVornicCollabPeerAvatar::StaticClass());
	const int32 States = Count(AVornicPlayerState::StaticClass());
	Guest.Session->RemovePeer(Host.PeerId);
	EXPECT_EQ(Count(AVornicCollabPeerAvatar::StaticClass()), Avatars - 1);
	EXPECT_EQ(Count(AVornicPlayerState::StaticClass()), States - 1);
	EXPECT_EQ(Guest.PeerUser(Host.PeerId), nullptr);
}

// A leaver's carried node lands on the last target it sent before the scene's grab-end logic runs
// for it; the leaver's avatar follows its poses and goes with its entry even when its stand-in no
// longer possesses it.
TEST_F(RoomPoses, ALeaversNodeLandsBeforeItsGrabEndsAndItsAvatarGoesWithItPossessedOrNot)
{
	AVornicTransformNode* CupOnHost = Host.Node(12);
	AVornicTransformNode* CupOnGuest = Guest.Node(12);
	for (AVornicTransformNode* Cup : {CupOnHost, CupOnGuest})
	{
		Cup->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	}
	const FString Guid = Guest.Session->NodeGuid(CupOnGuest);
	Guest.Session->NotifyGrab(CupOnGuest, true);
	CupOnGuest->SetActorLocation(FVector(40, 10, 90));
	Guest.Session->StreamCarries(700.0);
	Relay.Deliver();
	ASSERT_TRUE(Host.Session->RemoteHolds.Contains(Guid));
	ASSERT_TRUE(Host.Session->GetGlides().Contains(Guid));
	int32 Ends = 0;
	FVector AtGrabEnd = FVector::ZeroVector;
	Host.Machine.Events->OnNodeGrab.AddLambda([&](AVornicTransformNode* Node, AVornicController*, bool bOn) {
		if (Node == CupOnHost && !bOn)
		{
			++Ends;
			AtGrabEnd = Node->GetActorLocation();
		}
	});

	AVornicController* Proxy = Host.PeerUser(Guest.PeerId);
	AVornicCollabPeerAvatar* Avatar = AvatarOf(Host, Guest.PeerId);
	ASSERT_TRUE(Proxy && Avatar);
	Proxy->UnPossess();
	const TSharedPtr<FJsonObject> Pose = VornicCollab::FromJson(PoseText(TEXT("\"p\":[1,1.6,2]"), Guest.PeerId));
	ASSERT_TRUE(Pose.IsValid());
	Host.Session->HandleMessage(Pose.ToSharedRef());
	EXPECT_TRUE(Avatar->HasPose()) << "the avatar is the peer's, possessed or not";

	const TWeakObjectPtr<AVornicCollabPeerAvatar> Gone(Avatar);
	Relay.Leave(Guest.PeerId);
	EXPECT_EQ(Ends, 1);
	EXPECT_TRUE(AtGrabEnd.Equals(FVector(40, 10, 90), 1e-3)) << TCHAR_TO_UTF8(*AtGrabEnd.ToString());
	EXPECT_TRUE(!Gone.IsValid() || Gone->IsActorBeingDestroyed());
}
