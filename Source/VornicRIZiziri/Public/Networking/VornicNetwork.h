// The remote-control channel: TCP connections to controlling programs, which send length-prefixed
// frames that each name a command by number. A thread of its own reads the frames, builds the
// commands through the command registry and queues them for the game thread; nothing is ever sent
// back. The server listens on the loopback address only and serves one controller at a time; a
// newly connected controller replaces the one before. A connection gathers its bytes without
// blocking, and one that leaves a frame unfinished for longer than the frame deadline is closed, so
// a stalled controller never holds the channel.
#pragma once

#include "CoreMinimal.h"
#include "HAL/Runnable.h"
#include "HAL/ThreadSafeCounter.h"
#include "Containers/Queue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class AVornicNetworkActor;
class FRunnableThread;

class VORNICRIZIZIRI_API IVornicNetworkCommand
{
public:
	virtual ~IVornicNetworkCommand() = default;
	// Runs on the game thread; the actor gives the world.
	virtual void Execute(AVornicNetworkActor* Actor) = 0;
	virtual int32 CommandID() const = 0;
};

using FVornicNetworkCommandPtr = TSharedPtr<IVornicNetworkCommand, ESPMode::ThreadSafe>;

class VORNICRIZIZIRI_API IVornicNetCmdFactory
{
public:
	virtual ~IVornicNetCmdFactory() = default;
	// A new command from a whole frame (its length field included), or null for a payload that does
	// not fit the command. Runs on the network thread.
	virtual IVornicNetworkCommand* CreateCommand(TArray<uint8>& Frame) = 0;
};

// The process-wide registry of command factories by command number.
class VORNICRIZIZIRI_API FVornicNetworkCommandFactory
{
public:
	static FVornicNetworkCommandFactory& Get();
	void RegisterNetCmdFactories();
	// The factory of the number; null when none is registered.
	IVornicNetCmdFactory* Find(int32 CommandNumber) const;

private:
	FVornicNetworkCommandFactory();
	TMap<int32, TSharedPtr<IVornicNetCmdFactory, ESPMode::ThreadSafe>> Factories;
};

class VORNICRIZIZIRI_API FVornicNetwork : public FRunnable
{
public:
	// Frames whose length field (command number and payload) is below this, or above the engine
	// ini's [VornicRemoteControl] MaxFrameBytes (1 MiB), close the connection.
	static constexpr int32 MinFrameLength = 4;
	// One controller at a time: a newly accepted one replaces the one before.
	static constexpr int32 MaxConnections = 1;
	// Seconds (of the platform clock) a frame may take from its first byte to its last, unless the
	// engine ini's [VornicRemoteControl] FrameDeadlineSeconds says otherwise. Both are read as the
	// channel starts.
	static constexpr double DefaultFrameDeadline = 5.0;
	// Bytes of the frames whose commands wait for the game thread; past them the channel reads no
	// more until the game thread takes what waits (the controller's bytes stay in its socket), unless
	// the engine ini's [VornicRemoteControl] MaxQueuedCommandBytes says otherwise (read as the channel
	// starts).
	static constexpr int64 DefaultMaxQueuedCommandBytes = 64 * 1024 * 1024;

	FVornicNetwork() = default;
	~FVornicNetwork() override;
	FVornicNetwork(const FVornicNetwork&) = delete;
	FVornicNetwork& operator=(const FVornicNetwork&) = delete;

	// Listens on Address (dotted IPv4, a loopback address) and Port (0 picks a free one); false when
	// the channel already runs or the socket cannot be made.
	bool StartAsTCPServer(const FString& Description, const FString& Address, int32 Port);
	// Connects to a controlling program from the thread (until it succeeds or the channel stops).
	bool StartAsTCPClient(const FString& Description, const FString& Address, int32 Port);
	// Stops the thread (the sockets are shut down first, so no read keeps it) and closes the sockets.
	void StopNetwork();

	uint32 Run() override;
	void Stop() override;
	void Exit() override { Stop(); }

	// The queued commands, oldest first (game thread).
	void GetPendingCommands(TArray<FVornicNetworkCommandPtr>& OutCommands);
	int32 GetPendingCount() const { return PendingCount.load(); }
	// 0 none, 1 server, 2 client.
	int32 GetMode() const { return Mode.load(); }
	// The port the server listens on (the chosen one when 0 was asked for); 0 when not listening.
	int32 GetListenPort() const { return ListenPort.load(); }
	// Frames read whole since the start, and connections closed for a bad or unfinished frame.
	int32 GetFramesRead() const { return FramesRead.load(); }
	int32 GetFramesRefused() const { return FramesRefused.load(); }
	// Controllers connected now (server mode).
	int32 GetNumConnections() const { return NumConnections.load(); }

private:
	// One controller's connection: the bytes of its frame in progress and since when it is open.
	struct FConnection
	{
		int Socket = -1;
		TArray<uint8> Pending;
		double PartialSince = -1.0;
	};

	bool ConnectedTo();
	void TickServer();
	void TickClient();
	// Takes what the connection has sent and queues each frame it completes; false when the
	// connection must close (it ended, sent a bad length or let its frame run past the deadline).
	bool ServeConnection(FConnection& Connection, bool bReadable);
	// Takes one whole frame off the front of the pending bytes: 1 with the frame, 0 when none is
	// complete yet, -1 for a bad length.
	int32 ReadData(FConnection& Connection, TArray<uint8>& OutFrame);
	void QueueCommand(TArray<uint8>& Frame);
	// Whether what waits for the game thread has reached MaxQueuedCommandBytes.
	bool IsQueueFull() const { return QueuedBytes.load() >= MaxQueuedBytes.load(); }
	void CloseConnection(int32 Index);
	bool IsRunning() const { return RunCounter.GetValue() == 1; }
	// Waits up to Milliseconds unless the channel is stopped meanwhile.
	void IdleWait(int32 Milliseconds);
	void StartThread();

	// Changed on the network thread, shut down from the game thread when stopping: under SocketMutex.
	// A client's one connection is the first entry.
	int ListenSocket = -1;
	TArray<FConnection> Connections;
	std::mutex SocketMutex;
	std::atomic<int32> NumConnections{0};
	std::atomic<double> FrameDeadline{DefaultFrameDeadline};
	std::atomic<int32> MaxFrameLength{1 << 20};
	std::atomic<int32> Mode{0};
	// Each command with the bytes of its frame.
	TQueue<TPair<FVornicNetworkCommandPtr, int32>, EQueueMode::Spsc> Commands;
	std::atomic<int32> PendingCount{0};
	std::atomic<int64> QueuedBytes{0};
	std::atomic<int64> MaxQueuedBytes{DefaultMaxQueuedCommandBytes};
	FRunnableThread* Thread = nullptr;
	FThreadSafeCounter RunCounter;
	FString Address;
	int32 Port = 0;
	std::atomic<int32> ListenPort{0};
	std::atomic<int32> FramesRead{0};
	std::atomic<int32> FramesRefused{0};
	std::mutex WaitMutex;
	std::condition_variable WaitSignal;
};
