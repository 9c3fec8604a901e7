// Media cues of chains that a late joiner missed the start of: the host forwards them to the room as
// batches of its chain's lineage, and the joiner plays the same sound file there (on a sound made by
// sox). Chains the joiner saw start are not forwarded; batches it ran itself, and malformed rows,
// change nothing.
#include "RoomRelay.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
#include "Managers/VornicVRPackageManager.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Tests/ScratchFolder.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	struct FCueMachine
	{
		FCueMachine(int32 PeerId, bool bHost) : Machine(PeerId, bHost ? UVornicRoomClock::Host : UVornicRoomClock::Follower, 1.0 / 60.0)
		{
			Session = NewObject<UVornicCollabSceneSession>(Machine.GameState);
			Session->bActive = true;
			Session->bIsRoomHost = bHost;
		}

		// A play-sound response of the scene for the file, loaded.
		UVornicResponsePlaySound* Sound(const FString& File)
		{
			UVornicResponsePlaySound* Made = NewObject<UVornicResponsePlaySound>(Machine.Events);
			Made->FileName = File;
			Made->Setup();
			UVornicEventResponseSystem* System = NewObject<UVornicEventResponseSystem>(Machine.GameState);
			System->SystemResponses.Add(Made);
			Machine.Events->EventSystems.Add(System);
			// The file is imported off the game thread; its answer comes back through the game-thread
			// queue (within 30 s of real time).
			VornicTests::RunFramesUntil([&] { return Made->SoundComp->IsLoaded(); }, [&] {
				FGameThreadQueue::WaitForWork(0.02);
				FGameThreadQueue::Drain();
				Machine.Frame(1.0f / 60.0f);
			});
			return Made;
		}

		void Tick()
		{
			FGameThreadQueue::Drain();
			Machine.Frame(1.0f / 60.0f);
			Machine.Frame(1.0f / 60.0f);
		}

		FRoomMachine Machine;
		UVornicCollabSceneSession* Session = nullptr;
	};
}

TEST(RoomCues, SoundCuesOfChainsAJoinerMissedPlayOnTheJoiner)
{
	FTestWorld Engine;
	VornicTests::FScratchFolder Folder("vornic-room-cues");
	ASSERT_TRUE(Folder.IsValid());
	ASSERT_TRUE(Folder.Run("sox -n -r 8000 -c 1 tone.wav synth 3 sine 440")) << "sox is needed (scripts/install-deps)";
	const FString Tone = UTF8_TO_TCHAR(Folder.Path("tone.wav").c_str());
	// The viewer knows the open scene by its main document's path.
	FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str());

	FCueMachine Host(1, true);
	FCueMachine Joiner(2, false);
	FTestRelay Relay;
	Relay.Join(Host.Session, 1);
	Relay.Join(Joiner.Session, 2);
	Relay.Welcome(Host.Session, 1);
	Relay.Welcome(Joiner.Session, 2);
	Relay.Deliver();
	UVornicResponsePlaySound* HostSound = Host.Sound(Tone);
	UVornicResponsePlaySound* JoinerSound = Joiner.Sound(Tone);
	ASSERT_TRUE(JoinerSound->SoundComp->IsLoaded());
	// The host gave its snapshot after starting chain 1; the joiner adopted it.
	Host.Session->SnapshotLineage = 1;
	Joiner.Session->JoinLineage = 1;

	{
		// Chain 1 plays the sound: the joiner, which missed its start, gets the cue.
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		ASSERT_EQ(Host.Machine.Clock->Lineage, 1);
		HostSound->Clients_PerformResponse();
	}
	{
		// Chain 2 started after the snapshot: every machine runs it itself, nothing is forwarded.
		const UVornicRoomClock::FLineageScope Chain(Host.Machine.Events, false, true);
		HostSound->Clients_PerformResponse();
	}
	Host.Tick();
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Batches = Relay.Of(TEXT("fx"));
	ASSERT_EQ(Batches.Num(), 1);
	EXPECT_EQ(Batches[0]->GetNumberField(TEXT("e")), 1.0);
	const TArray<TSharedPtr<FJsonValue>> Cues = Batches[0]->GetArrayField(TEXT("q"));
	ASSERT_EQ(Cues.Num(), 1);
	// The cue names the file as it lies in the scene's folder, not where this machine keeps it.
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Cues[0]->AsArray()[1]->AsArray()[1]->AsString())), "tone.wav");
	Joiner.Tick();
	EXPECT_TRUE(JoinerSound->SoundComp->IsPlayingOrStarting());

	// A batch of a chain the joiner ran itself, and malformed cue rows, play nothing.
	JoinerSound->SoundComp->Stop();
	const TSharedPtr<FJsonObject> Later = FromText(
		TEXT("{\"t\":\"ev\",\"k\":\"fx\",\"from\":1,\"e\":2,\"x\":{},\"q\":[[\"media\",[\"file\",\"tone.wav\",2,0]]]}"));
	const TSharedPtr<FJsonObject> Broken = FromText(
		TEXT("{\"t\":\"ev\",\"k\":\"fx\",\"from\":1,\"e\":1,\"x\":{},\"q\":[5,[\"media\"],[\"media\",[\"file\"]],[\"media\",[\"sound\",\"zz\",2]],[\"x\",[\"file\",\"tone.wav\",2]],[\"media\",[\"file\",\"tone.wav\",1e300]]]}"));
	ASSERT_TRUE(Later.IsValid() && Broken.IsValid());
	Joiner.Session->HandleMessage(Later.ToSharedRef());
	Joiner.Session->HandleMessage(Broken.ToSharedRef());
	Joiner.Tick();
	EXPECT_FALSE(JoinerSound->SoundComp->IsPlayingOrStarting());
	FVornicVRPackageManager::Get().MainDocumentPath.Empty();
}
