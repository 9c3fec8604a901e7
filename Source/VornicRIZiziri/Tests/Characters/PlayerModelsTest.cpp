// A user's avatar and hand models: the addresses a server accepts, one model per slot, the models
// reaching every machine of a room and leaving with their user.
#include "../Play/ViewerRoomFixture.h"

#include "Characters/VornicPlayerState.h"
#include "Data/VornicPackage.h"
#include "Data/VornicReaderTypes.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameStateBase.h"
#include "Misc/OutputDeviceMemory.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

TEST(PlayerModels, AHandModelsGrabAndTriggerSequencesAreFoundByNameOnItsOwnSideIgnoringCase)
{
	FPlayWorld World;
	AVornicPlayerState* State = World.LocalController->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(State, nullptr);
	int32 SetUps = 0;
	State->LeftHandSetupFinished.BindLambda([&] { ++SetUps; });
	State->RightHandSetupFinished.BindLambda([&] { ++SetUps; });
	// An address alone loads nothing until the hand is asked for.
	State->SetLeftHandURL(TEXT("https://avatars.example.com/l.vrsim"));
	State->SetRightHandURL(TEXT("https://avatars.example.com/r.vrsim"));
	EXPECT_EQ(State->GetLeftHandDocument(), nullptr);
	State->LoadLeftHand();
	State->LoadRightHand();
	AVornicDocumentNode* Hands[] = {State->GetLeftHandDocument(), State->GetRightHandDocument()};
	TMap<FString, FVornicGUID> Named;
	auto Add = [&](AVornicDocumentNode* Hand, const TCHAR* Name, const TCHAR* Tag) {
		AVornicAnimationSequence* Sequence = World.GetWorld()->SpawnActor<AVornicAnimationSequence>();
		Sequence->SetEntityGuid(FVornicGUID::Generate(Hand->GetPackageID()));
		Sequence->SequenceName = Name;
		Hand->GetPackage()->AddSequence(Sequence);
		Named.Add(Tag, Sequence->GetEntityGuid());
	};
	for (AVornicDocumentNode* Hand : Hands)
	{
		ASSERT_NE(Hand, nullptr);
		ASSERT_NE(Hand->GetPackage(), nullptr);
	}
	// The left model: its grab twice (the later wins), its trigger in other letters, the right hand's
	// grab and a name that only begins like a reverse.
	Add(Hands[0], TEXT("l_grab"), TEXT("left grab, first"));
	Add(Hands[0], TEXT("l_TRIGGER"), TEXT("left trigger"));
	Add(Hands[0], TEXT("L_GRAB"), TEXT("left grab"));
	Add(Hands[0], TEXT("R_Grab"), TEXT("right grab in the left model"));
	Add(Hands[0], TEXT("L_Grab_Reverse_Old"), TEXT("no reverse"));
	// The right model: all four in mixed case.
	Add(Hands[1], TEXT("r_grab"), TEXT("right grab"));
	Add(Hands[1], TEXT("R_GRAB_REVERSE"), TEXT("right grab reverse"));
	Add(Hands[1], TEXT("r_Trigger"), TEXT("right trigger"));
	Add(Hands[1], TEXT("r_trigger_reverse"), TEXT("right trigger reverse"));

	State->OnLeftHandReadFinished(FVornicReaderEventData());
	State->OnRightHandReadFinished(FVornicReaderEventData());
	const struct
	{
		const char* What;
		const FVornicGUID& Found;
		FVornicGUID Expected;
	} Cases[] = {
		{"left grab", State->LeftHandGrabSequence, Named[TEXT("left grab")]},
		{"left trigger", State->LeftHandTriggerSequence, Named[TEXT("left trigger")]},
		{"left grab reverse", State->ReverseLeftHandGrabSequence, FVornicGUID()},
		{"left trigger reverse", State->ReverseLeftHandTriggerSequence, FVornicGUID()},
		{"right grab", State->RightHandGrabSequence, Named[TEXT("right grab")]},
		{"right grab reverse", State->ReverseRightHandGrabSequence, Named[TEXT("right grab reverse")]},
		{"right trigger", State->RightHandTriggerSequence, Named[TEXT("right trigger")]},
		{"right trigger reverse", State->ReverseRightHandTriggerSequence, Named[TEXT("right trigger reverse")]},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Case.Found, Case.Expected) << Case.What;
	}
	EXPECT_EQ(State->AvatarLeftHand, Hands[0]);
	EXPECT_EQ(State->AvatarRightHand, Hands[1]);
	EXPECT_TRUE(Hands[0]->GetRootComponent()->IsMovable());
	// Without a server the set-up follows each read.
	EXPECT_EQ(SetUps, 2);
}

TEST(PlayerModels, AModelThatArrivesAgainIsNotLoadedAgain)
{
	FPlayWorld World;
	AVornicPlayerState* State = World.LocalController->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(State, nullptr);
	FScopedLogCapture Log;
	// A model whose download this machine refuses (another user's model from this machine's own
	// address): each load attempt says so once.
	State->SetAvatarURL(TEXT("http://127.0.0.1/avatar.vrsim"));
	AVornicDocumentNode* Model = State->GetAvatarDocument();
	ASSERT_NE(Model, nullptr);
	EXPECT_TRUE(Model->IsReadStarted());
	World.Tick();
	EXPECT_EQ(Log.CountMatching(TEXT("is not fetched")), 1);
	// The same model replicated again (a property update, a late join) starts nothing new.
	State->OnRep_AvatarDocument();
	World.Tick();
	EXPECT_EQ(Log.CountMatching(TEXT("is not fetched")), 1);
}

TEST(PlayerModels, AddressesAreHttpAndOnAServerNeverOfItsOwnNetwork)
{
	struct FCase
	{
		const TCHAR* Url;
		bool bOnServer;
		bool bAccepted;
	};
	const FCase Cases[] = {
		{TEXT("https://cdn.example/a.vrsim"), true, true},
		{TEXT("http://avatars.example.com:8080/a.vrsim?v=2"), true, true},
		{TEXT("https://cdn.example/a.vrsim"), false, true},
		{TEXT("file:///etc/passwd"), false, false},
		{TEXT("/home/ada/avatar.vrsim"), false, false},
		{TEXT("avatar.vrsim"), false, false},
		{TEXT("ftp://cdn.example/a.vrsim"), false, false},
		{TEXT("https:///a.vrsim"), false, false},
		{TEXT("http://127.0.0.1/a"), true, false},
		{TEXT("http://localhost:8080/a"), true, false},
		{TEXT("http://10.1.2.3/a"), true, false},
		{TEXT("http://172.20.0.1/a"), true, false},
		{TEXT("http://192.168.0.5/a"), true, false},
		{TEXT("http://169.254.169.254/latest/meta-data"), true, false},
		{TEXT("http://0.0.0.0/a"), true, false},
		{TEXT("http://[::1]:80/a"), true, false},
		{TEXT("http://[fd00::1]/a"), true, false},
		{TEXT("https://ada@10.0.0.1/a"), true, false},
		{TEXT("https://cdn.example@10.0.0.1/a"), true, false},
		{TEXT("http://intranet/a"), true, false},
		{TEXT("http://printer.local/a"), true, false},
		// Spelled as curl reads them.
		{TEXT("http://127.1/a"), true, false},
		{TEXT("http://cdn.example\\@127.0.0.1/a"), true, false},
		// A standalone viewer may load from its own network.
		{TEXT("http://127.0.0.1/a"), false, true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornicPlayerState::IsAcceptableModelUrl(Case.Url, Case.bOnServer), Case.bAccepted) << TCHAR_TO_UTF8(Case.Url) << " server " << Case.bOnServer;
	}
}

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;

	class PlayerModelsRoom : public FViewerRoomTest
	{
	protected:
		void SetUp() override { OpenRoom(3); }

		// An actor is gone (destroyed, or collected since).
		static bool GoneOn(const TWeakObjectPtr<AActor>& Actor) { return !Actor.IsValid() || Actor->IsActorBeingDestroyed(); }
	};
}

TEST_F(PlayerModelsRoom, AJoiningUsersModelsReachTheOthersAndLeaveWithTheUser)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada?VR?AvatarUrl=https://avatars.example.com/ada.vrsim"
											 "?LeftHandUrl=https://avatars.example.com/l.vrsim?RightHandUrl=https://avatars.example.com/r.vrsim")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	AVornicPlayerState* AdaState = AdaOnHost->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(AdaState, nullptr);
	AVornicDocumentNode* Models[] = {AdaState->GetAvatarDocument(), AdaState->GetLeftHandDocument(), AdaState->GetRightHandDocument()};
	for (AVornicDocumentNode* Model : Models)
	{
		ASSERT_NE(Model, nullptr);
		EXPECT_TRUE(Model->bIsAvatar);
	}

	// Bob's machine gets the models as Ada's player state names them.
	TWeakObjectPtr<AActor> OnBob[3];
	ASSERT_TRUE(Session->TickUntil([&] {
		for (int32 i = 0; i < 3; ++i)
		{
			OnBob[i] = CopyOn(Bob, Models[i]);
		}
		return OnBob[0].IsValid() && OnBob[1].IsValid() && OnBob[2].IsValid();
	}));
	const AVornicPlayerState* AdaStateOnBob = CopyOn(Bob, AdaState);
	ASSERT_NE(AdaStateOnBob, nullptr);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaStateOnBob->GetAvatarDocument() == OnBob[0].Get(); }));
	EXPECT_TRUE(Cast<AVornicDocumentNode>(OnBob[0].Get())->bIsAvatar);

	// A new avatar address replaces the model on every machine.
	AdaState->SetAvatarURL(TEXT("https://avatars.example.com/ada2.vrsim"));
	TWeakObjectPtr<AActor> First = Models[0];
	AVornicDocumentNode* Second = AdaState->GetAvatarDocument();
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, First.Get());
	EXPECT_TRUE(GoneOn(First));
	EXPECT_TRUE(Session->TickUntil([&] { return GoneOn(OnBob[0]) && CopyOn(Bob, Second) != nullptr; }));
	OnBob[0] = CopyOn(Bob, Second);
	// A refused address changes nothing.
	AdaState->SetAvatarURL(TEXT("http://169.254.169.254/latest"));
	EXPECT_EQ(AdaState->GetAvatarDocument(), Second);
	// An empty address is stored and loads nothing.
	AdaState->SetAvatarURL(TEXT(""));
	EXPECT_TRUE(AdaState->AvatarURL.IsEmpty());
	EXPECT_EQ(AdaState->GetAvatarDocument(), Second);

	// Ada leaves: her models are removed from the host and from Bob's machine.
	const TWeakObjectPtr<AActor> SecondOnHost = Second;
	AdaOnHost->Destroy();
	Session->TickFrames(2);
	EXPECT_TRUE(GoneOn(SecondOnHost));
	EXPECT_TRUE(Session->TickUntil([&] { return GoneOn(OnBob[0]) && GoneOn(OnBob[1]) && GoneOn(OnBob[2]); }));
}

TEST_F(PlayerModelsRoom, TheRoomKeepsALeavingUsersStateInactiveWithoutItsModels)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada?AvatarUrl=https://avatars.example.com/ada.vrsim")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	AVornicPlayerState* AdaState = AdaOnHost->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(AdaState, nullptr);
	const TWeakObjectPtr<AActor> Avatar = AdaState->GetAvatarDocument();
	ASSERT_TRUE(Avatar.IsValid());

	// Deactivating a state lets go of the model documents; the models themselves stay.
	AdaState->OnDeactivated();
	EXPECT_TRUE(AdaState->IsInactive());
	EXPECT_EQ(AdaState->GetAvatarDocument(), nullptr);
	EXPECT_EQ(AdaState->GetLeftHandDocument(), nullptr);
	EXPECT_EQ(AdaState->GetRightHandDocument(), nullptr);
	Session->TickFrames(2);
	EXPECT_FALSE(GoneOn(Avatar));
	AdaState->OnReactivated();
	Avatar->Destroy();

	// Bob leaves: the room keeps an inactive copy of his state, out of the player list.
	AVornicController* BobOnHost = ServerPlayer(Bob);
	ASSERT_NE(BobOnHost, nullptr);
	BobOnHost->Destroy();
	Session->TickFrames(2);
	const AGameMode* Mode = Cast<AGameMode>(Host->GetAuthGameMode());
	ASSERT_NE(Mode, nullptr);
	ASSERT_EQ(Mode->InactivePlayerArray.Num(), 1);
	const AVornicPlayerState* Kept = Cast<AVornicPlayerState>(Mode->InactivePlayerArray[0].Get());
	ASSERT_NE(Kept, nullptr);
	EXPECT_TRUE(Kept->IsInactive());
	EXPECT_EQ(Kept->GetPlayerName(), TEXT("Bob"));
	EXPECT_EQ(Kept->GetAvatarDocument(), nullptr);
	EXPECT_FALSE(Host->GetGameState()->PlayerArray.Contains(Kept));
}
