// A server world and client worlds in one process, each with its own game instance and world
// context, connected through the loopback transport and stepped frame by frame on the manual clock.
#pragma once

#include "CoreMinimal.h"

class AActor;
class APlayerController;
class UClass;
class UGameEngine;
class UGameInstance;
class ULoopbackNetDriver;
class UGameNetDriver;
class UObject;
class UWorld;

class NET_API FNetTestSession
{
public:
	struct FOptions
	{
		// The map the server opens (it must be described in the content registry).
		FString Map;
		int32 NumClients = 2;
		// Dedicated server (true) or listen server.
		bool bDedicatedServer = true;
		UClass* ServerGameInstanceClass = nullptr;
		UClass* ClientGameInstanceClass = nullptr;
		// The transport (a UGameNetDriver class); null: the in-process loopback.
		UClass* DriverClass = nullptr;
		// False: clients only (they connect to a server elsewhere).
		bool bStartServer = true;
		// The port the server listens on; -1: a fresh one per session (0 lets a TCP server choose).
		int32 Port = -1;
		// Extra listen options, e.g. "bindaddr=127.0.0.1".
		FString ListenOptions;
	};

	explicit FNetTestSession(const FOptions& InOptions);
	~FNetTestSession();
	FNetTestSession(const FNetTestSession&) = delete;
	FNetTestSession& operator=(const FNetTestSession&) = delete;

	UGameEngine* GetEngine() const { return Engine; }
	UGameInstance* GetServerGameInstance() const { return ServerInstance; }
	UGameInstance* GetClientGameInstance(int32 Index) const;
	UWorld* GetServerWorld() const;
	UWorld* GetClientWorld(int32 Index) const;
	ULoopbackNetDriver* GetServerDriver() const;
	ULoopbackNetDriver* GetClientDriver(int32 Index) const;
	UGameNetDriver* GetServerNetDriver() const;
	UGameNetDriver* GetClientNetDriver(int32 Index) const;
	int32 GetNumClients() const { return ClientInstances.Num(); }
	// "127.0.0.1:<port>" of the server (or the address set for a clients-only session).
	FString GetServerAddress() const;
	void SetServerAddress(const FString& InAddress) { ServerAddress = InAddress; }

	void Tick(float DeltaSeconds = 1.0f / 60.0f);
	void TickFrames(int32 NumFrames, float DeltaSeconds = 1.0f / 60.0f);
	// One frame of the server's world alone, as a dedicated server on a machine of its own ticks:
	// the clock moves and the game-thread queue runs, the clients' worlds wait for the next Tick.
	void TickServer(float DeltaSeconds = 1.0f / 60.0f);
	// Ticks until Condition holds (true) or MaxFrames have run (false).
	bool TickUntil(TFunctionRef<bool()> Condition, int32 MaxFrames = 120);

	// Travels client Index to the server with "?Options" and waits for its controller.
	bool ConnectClient(int32 Index, const FString& Options = FString());
	bool ConnectAllClients();
	// Starts the travel only (the caller ticks and checks the outcome).
	void StartConnect(int32 Index, const FString& Options = FString());

	// The client's own controller, and the server's controller of that client.
	APlayerController* GetClientController(int32 Index) const;
	APlayerController* GetServerControllerOf(int32 Index) const;

	// The copy of a server object on a client (by network identity), null when it has none.
	UObject* FindClientCopy(int32 Index, const UObject* ServerObject) const;
	template <typename T>
	T* FindClientCopy(int32 Index, const T* ServerObject) const
	{
		return static_cast<T*>(FindClientCopy(Index, static_cast<const UObject*>(ServerObject)));
	}

private:
	UGameEngine* Engine = nullptr;
	UGameInstance* ServerInstance = nullptr;
	TArray<UGameInstance*> ClientInstances;
	FOptions Options;
	int32 Port = 0;
	FString ServerAddress;
};
