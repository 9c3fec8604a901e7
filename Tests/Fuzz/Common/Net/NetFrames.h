// What the network fuzz targets share: the messages of an input, the fuzzer's end of a connection,
// the server's scene of the network tests' types, and the recording of a real session's messages as
// seeds.
#pragma once

#include "CoreMinimal.h"
#include "GameNetDriver.h"

#include <cstddef>
#include <cstdint>

class ACharacter;
class ANetTestActor;
class ANetTestStroke;
class APlayerController;
class FNetTestSession;
class UNetTestComponent;
class UWorld;

namespace VornicNetFuzz
{
	// Messages of one input beyond this are left out, so that one input stays quick.
	constexpr int32 MaxMessages = 64;

	// The messages of an input as the TCP transport cuts its stream: a 4-byte little-endian length,
	// then that many bytes. An unfinished last frame is left out (the transport would wait for it).
	TArray<TArray<uint8>> SplitFrames(const uint8_t* Data, size_t Size);

	// The fuzzer's end of one connection: the messages it delivers, handed to the program's next
	// receive once the target readies them; what the program sends to it is counted and dropped.
	struct FFeed
	{
		TArray<TArray<uint8>> Ready;
		// Closed by the program (it dropped the connection) or by the target (the input ended).
		bool bClosed = false;
		int32 MessagesSent = 0;
	};
	TUniquePtr<FNetLink> MakeFeedLink(const TSharedRef<FFeed>& Feed, const FString& Remote);

	// A dedicated server of the network tests' map (when bStartServer) and NumClients client
	// machines, on the fuzz transport and the manual clock, at the same loopback port every time.
	TUniquePtr<FNetTestSession> MakeSession(int32 NumClients, bool bStartServer);

	// What the server shows every client: a floor, a stroke of segments (a fast array) and an actor
	// with a sub-object, values of every kind and a reference to the map's placed actor.
	struct FScene
	{
		ANetTestActor* Shared = nullptr;
		ANetTestStroke* Stroke = nullptr;
	};
	FScene SpawnScene(UWorld* Server);

	// What a client owns once it has joined: an actor with a sub-object and a component, and a
	// character it drives.
	struct FOwnedThings
	{
		ANetTestActor* Actor = nullptr;
		UNetTestComponent* Component = nullptr;
		ACharacter* Character = nullptr;
	};
	FOwnedThings GiveOwnedThings(APlayerController* Controller);

	// Which way of a connection a seed holds.
	enum class ESide
	{
		ToServer,
		ToClient,
	};
	// With VORNIC_NET_RECORD=<folder>: plays a session of a real client (it joins, calls the server
	// on what it owns, walks its character) and the server (it changes values of every kind, calls
	// the client, moves and closes actors), writes what crossed that client's connection one way
	// into the folder (one seed per stage, each after the stage of joining) and ends the process.
	void RecordSeedsIfAsked(ESide Side);
}
