// Viewer machines of a room for the room tests: each is a room harness world with its local user,
// its main package and the world's room session. A machine either is put in the room by the test
// (its session active at once, joined to the in-process relay by hand) or joins by itself with a
// launch ticket on its own game instance (through the local WebSocket relay).
#pragma once

#include "RoomRelay.h"

#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelayIntake.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

class AVornicController;
class AVornicDesktopCharacter;
class AVornicPlayerState;
class AVornicSceneState;
class AVornicTransformNode;
class UGameEngine;
class UGameInstance;
class UVornicPackage;

namespace VornicRoomTests
{
	// The relay address setting for the length of a test.
	struct FRelaySetting
	{
		explicit FRelaySetting(const FString& Url);
		~FRelaySetting();
		FRelaySetting(const FRelaySetting&) = delete;
		FRelaySetting& operator=(const FRelaySetting&) = delete;
		FString Saved;
	};

	// The launch ticket of the room's host ("Host", with the host's token) or of its guest ("Ada").
	FVornicCollabSceneTicket LaunchTicket(bool bHost, const FString& RoomId);

	// Engine options whose game instance is the viewer's (it reads documents on its task queue).
	FTestWorld::FOptions ViewerInstance();

	// A relay frame's text as the relay socket's intake hands it over: read (no message for a text
	// it refuses) and made whole.
	FVornicRelayFrame ReadAsTheIntake(const FString& Text);

	class FViewerMachine
	{
	public:
		// A machine the test puts in the room: its session is active at once, as host or guest; the
		// world runs under the given game instance (none: no game instance).
		FViewerMachine(UGameInstance* Instance, int32 InPeerId, bool bHost);
		// A machine that joins by its launch ticket: a game instance of its own (and so its own
		// collaboration manager) holds the ticket; the session takes it at begin play.
		FViewerMachine(UGameEngine* Engine, int32 Seat, const FVornicCollabSceneTicket& Ticket);
		~FViewerMachine();
		FViewerMachine(const FViewerMachine&) = delete;
		FViewerMachine& operator=(const FViewerMachine&) = delete;

		// A node of the main package under a key every machine shares.
		AVornicTransformNode* Node(uint32 Seed);
		// A scene state of the main package (applying the rendering info), keyed alike on every
		// machine; without an initial state it is the initial one.
		AVornicSceneState* SceneState(uint32 Seed, AVornicSceneState* Initial);
		// An animation sequence of the main package, keyed alike on every machine, frames 0 to 100.
		class AVornicAnimationSequence* Sequence(uint32 Seed);
		// The local user's desktop character, in play with its move gizmo (the machine's world itself
		// never begins play).
		AVornicDesktopCharacter* SpawnWalker();
		// This machine's stand-in of another machine's user.
		AVornicController* PeerUser(int32 OfPeerId) const;
		AVornicPlayerState* LocalState() const;
		// A catalog of the scene found at the address (its origin is then a catalog origin here).
		void AddCatalog(const FString& BaseUrl);
		void Frame() { Machine.Frame(1.0f / 60.0f); }

		int32 PeerId;
		FRoomMachine Machine;
		UGameInstance* OwnInstance = nullptr;
		// The local user: the world's first player controller.
		AVornicController* Local = nullptr;
		UVornicCollabSceneSession* Session = nullptr;
		UVornicPackage* Package = nullptr;

	private:
		void MakeLocalUser();
	};

	// A loopback port nothing listens on: an address there fails at once without leaving the machine.
	int32 ClosedLoopbackPort();

	// Puts the machines in one room on the in-process relay: each is welcomed under its peer id and
	// knows every other one; what that sends is delivered. Answers the links in the machines' order.
	TArray<TSharedRef<FTestRelay::FLink>> JoinByHand(FTestRelay& Relay, std::initializer_list<FViewerMachine*> Machines);

	// A host (peer 1) and a guest (peer 2) of one game instance, joined by hand on the in-process relay.
	class FHostAndGuestRoom : public ::testing::Test
	{
	protected:
		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};

	// A machine that comes late: joined to the relay and welcomed with the snapshot of SyncFrom.
	TSharedRef<FTestRelay::FLink> JoinLate(FTestRelay& Relay, FViewerMachine& Late, int32 SyncFrom);
}
