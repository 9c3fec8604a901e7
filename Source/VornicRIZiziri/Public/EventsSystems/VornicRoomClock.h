// The scene's shared room clock: one timeline for the scene logic of a collaboration room. Outside a
// room (solo) it hands work straight to the engine. In a room the host runs the logic (next-tick
// work, waits, reads of room variables, named firings, variable writes) and publishes its order as a
// stream of clock frames; followers run their own copy of the logic in the host's order by applying
// those frames one step at a time. Everything here runs on the game thread and takes no lock.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/TimerHandle.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"
#include "Tickable.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicRoomClock.generated.h"

class AVornicEventManager;
class UEventsVariable;
class UWorld;

// A room variable that a joining snapshot changed: its room text before and after.
struct FVornicPriorValue
{
	TWeakObjectPtr<UEventsVariable> Variable;
	FString Before;
	FString After;
};

// Other scene state a joining snapshot changed: puts it back, and to the snapshot's value again.
struct FVornicRewind
{
	TFunction<void()> Undo;
	TFunction<void()> Redo;
};

using FVornicClockHandler = TFunction<void(const TArray<TSharedPtr<FJsonValue>>&)>;

UCLASS()
class VORNICRIZIZIRI_API UVornicRoomClock : public UObject, public FTickableGameObject
{
	GENERATED_BODY()

public:
	UVornicRoomClock();

	// The room role of this machine, fixed when the clock is made.
	enum EMode : uint8
	{
		Solo = 0,
		Host = 1,
		Follower = 2,
	};

	// FTickableGameObject: only a follower with work ticks.
	void Tick(float DeltaTime) override;
	bool IsTickable() const override;
	ETickableTickType GetTickableTickType() const override;
	TStatId GetStatId() const override { return TStatId(); }
	UWorld* GetTickableGameObjectWorld() const override { return GetWorld(); }

	// A moment of room logic: a frame number and, when known, a (possibly fractional) host tick
	// generation.
	struct VORNICRIZIZIRI_API FLogicPoint
	{
		int64 Clock = 0;
		TOptional<double> Tick;
		FString ToString() const;
	};

	// One inbox entry: a received frame, or an action to run in the host's order.
	struct FInboxItem
	{
		TSharedPtr<FJsonObject> Frame;
		TFunction<void()> Action;
		bool bWaitChecked = false;
		bool bGatePassed = false;
		TOptional<int64> HostTick;
	};

	// A reveal list: zone keys with the crossing names noted under each, in order.
	using FRevealEntry = TPair<FString, TArray<FString>>;
	using FRevealList = TArray<FRevealEntry>;

	// The host's running stretch.
	struct FHostStretch
	{
		TSharedPtr<FJsonObject> Frame;
		FRevealList Reveals;
		TArray<int32> OpenReveals;
		TArray<TSharedRef<FJsonObject>> Frames;
	};

	// A stretch a follower is following.
	struct FFollowStretch
	{
		FRevealList Reveals;
		TArray<bool> Followed;
	};

	// A room variable written here: the tick generation and the room text just before the write.
	struct FOwnWrite
	{
		uint64 TickGen = 0;
		FString Before;
	};
	using FOwnWriteMap = TMap<TWeakObjectPtr<UEventsVariable>, TArray<FOwnWrite>>;

	// An own input of a follower, until the host's clock has echoed it.
	struct FMyInput
	{
		FString Name;
		uint64 TickGen = 0;
		double Time = 0.0;
		TOptional<int64> EchoTick;
		FOwnWriteMap Writes;
	};

	struct FKeyHold
	{
		FString Key;
		uint64 TickGen = 0;
		double Deadline = 0.0;
	};

	// The catch-up window of a follower that joined a running room.
	struct FReplayWindow
	{
		TArray<TPair<TWeakObjectPtr<UEventsVariable>, FString>> Saved;
		TArray<FVornicRewind> Rewinds;
		int32 Pending = 0;
		int32 FramesOpen = 0;
		bool bRestored = false;
	};

	// Sets the lineage for a stretch of code and puts it (and the chain peer) back at its end.
	class VORNICRIZIZIRI_API FLineageScope
	{
	public:
		FLineageScope(const UObject* Context, bool bReset, bool bNewLineage);
		~FLineageScope();
		FLineageScope(const FLineageScope&) = delete;
		FLineageScope& operator=(const FLineageScope&) = delete;

	private:
		TWeakObjectPtr<UVornicRoomClock> Clock;
		int32 SavedLineage = -1;
		int32 SavedChainPeer = -1;
	};

	// Sets the chain peer for a stretch of code and puts it back at its end.
	class VORNICRIZIZIRI_API FChainPeerScope
	{
	public:
		FChainPeerScope(const UObject* Context, int32 Peer);
		~FChainPeerScope();
		FChainPeerScope(const FChainPeerScope&) = delete;
		FChainPeerScope& operator=(const FChainPeerScope&) = delete;

	private:
		TWeakObjectPtr<UVornicRoomClock> Clock;
		int32 SavedChainPeer = -1;
	};

	// Lookup and scheduling --------------------------------------------------------------------

	// The clock of the context's world (through its game state's event manager), or null.
	static UVornicRoomClock* Get(const UObject* Context);
	// Runs the delegate in the next tick generation of the context's clock (the engine's next tick
	// without a clock; dropped without a world).
	static void NextTick(const UObject* Context, TDelegate<void()> Delegate);
	// The key text of an entity: its GUID as 36 lower-case characters, the package left out.
	static FString Key(const FVornicGUID& Guid);

	// Where room logic stands now; unset in solo mode.
	TOptional<FLogicPoint> GetLogicPoint() const;
	// Whether an interval of that length goes through the room clock rather than a local timer.
	bool Paces(double Seconds) const;
	void FlushNextTick();
	void RunTickGeneration();

	// Logic context -----------------------------------------------------------------------------

	static TDelegate<void()> Bind(const UObject* Context, TDelegate<void()> Delegate);
	static TDelegate<void()> KeepChainPeer(const UObject* Context, TDelegate<void()> Delegate);
	static TDelegate<void()> Carry(const UObject* Context, TDelegate<void()> Delegate);

	// Frames and stretches ----------------------------------------------------------------------

	void Attach(TFunction<void(TSharedRef<FJsonObject>)> SendFn, TFunction<void(TFunctionRef<void()>)> RunFn);
	void BuildFrame(const TSharedRef<FJsonObject>& Frame, bool bWithValues);
	void SendFrame(const TSharedRef<FJsonObject>& Frame);
	void RunStretch(const TSharedRef<FJsonObject>& Frame, TFunctionRef<void()> Body);
	// Host: orders a peer's input into the clock.
	void Input(const TSharedRef<FJsonObject>& Message);

	// Follower inbox ----------------------------------------------------------------------------

	void Receive(const TSharedRef<FJsonObject>& Frame);
	void ReceiveInOrder(TFunction<void()> Action);
	void ReceiveInOrder(TFunction<void()> Action, int64 HostTick);
	void Drain();
	bool OwnWaitAhead(const FJsonObject& Frame) const;
	TDelegate<void()> PreJoinStep(TDelegate<void()> Step);

	// Own inputs ---------------------------------------------------------------------------------

	void OwnInput(const FString& InputKey, uint64 Tick);
	void TrackMyInputs(const FJsonObject& Frame, TOptional<int64> HostTick);
	bool RowBeforeMyInput(UEventsVariable* Variable, const FString& RowValue, TOptional<int64> RowTick) const;

	// Reveals ------------------------------------------------------------------------------------

	bool IsRevealZone(const FString& ZoneKey) const { return RevealZones.Contains(ZoneKey); }
	void BeginReveal(const FString& ZoneKey);
	void NoteReveal(const FString& Name);
	void FollowReveal(const FString& ZoneKey);
	void FollowStretch(FRevealList Reveals, TFunctionRef<void()> Body);
	static FRevealList ParseReveals(const FJsonObject& Frame);

	// Waits, reads and firings ------------------------------------------------------------------

	void After(const FString& BaseKey, double Seconds, bool bLocal, TDelegate<void()> Delegate);
	void StartTimer(double Seconds, TDelegate<void()> Delegate);
	void AfterReplayed(const FString& BaseKey, TDelegate<void()> Delegate);
	void Read(const FString& BaseKey, bool bLocal, TFunction<TArray<UEventsVariable*>()> GetVariables, TDelegate<void()> Delegate);
	void Fire(const FString& Name, const TArray<TSharedPtr<FJsonValue>>& Args, TFunction<void()> Action, TFunction<bool()> Condition);
	void Source(const FString& Name, FVornicClockHandler Handler);
	void Crossing(const FString& Name, const TArray<TSharedPtr<FJsonValue>>& Args, TFunction<void()> Action, TFunction<bool()> Condition, bool bRunHereWithoutHost);
	void TemplateEnd(const FString& Name, const FString& Text, TFunction<void()> Action, TFunction<bool()> Condition);

	// Room variables -----------------------------------------------------------------------------

	void BindVariables(const TArray<UEventsVariable*>& Variables);
	void OnVariableChanged(TWeakObjectPtr<UEventsVariable> Variable);
	void OnWritten(TWeakObjectPtr<UEventsVariable> Variable);
	void OnOwnWrite(TWeakObjectPtr<UEventsVariable> Variable);
	static bool SameRoomValue(const UEventsVariable* Variable, const FString& A, const FString& B);
	bool RowIsBehind(UEventsVariable* Variable, const FString& RowText, TOptional<uint64> LocalTick) const;
	int32 ApplyRows(const TArray<TSharedPtr<FJsonValue>>& Rows, bool bReplay, TOptional<uint64> LocalTick);
	TArray<TSharedPtr<FJsonValue>> TakeSettled(const TSet<TWeakObjectPtr<UEventsVariable>>& Exclude);
	void ArmSettled();
	// A variable's row: [GUID text, room text].
	static TSharedPtr<FJsonValue> VariableRow(const UEventsVariable& Variable, const FString& Text);

	// Joining and catching up ------------------------------------------------------------------

	TArray<TSharedPtr<FJsonValue>> SnapshotRow() const;
	bool Adopt(const TArray<TSharedPtr<FJsonValue>>& Row, TArray<FVornicPriorValue> InPriorValues, TArray<FVornicRewind> InRewinds);
	void CatchUp(TArray<TDelegate<void()>> Steps);
	// Has the event manager bring what watches variables up to their values set silently.
	void RePrimeWatchers() const;
	void OpenWindow();
	void CloseWindowIfSettled();
	bool HoldDone() const;

	// Applying host frames -----------------------------------------------------------------------

	TFunction<void()> ApplyState(const TSharedRef<FJsonObject>& Frame);
	void ExpireEarly();
	bool Passed(const FString& NumberedKey) const;

	// State ----------------------------------------------------------------------------------------

	UPROPERTY()
	AVornicEventManager* Owner = nullptr;
	uint8 Mode = Solo;
	int32 MyPeerId = -1;

	int64 Clock = 0;
	int32 FrameCount = 0;
	uint64 TickGen = 0;
	uint64 TickGenSeen = 0;
	TArray<TDelegate<void()>> NextTickQueue;
	FTimerHandle FlushTimer;
	double NextGenAt = 0.0;
	bool bTickIdle = true;

	TFunction<void(TSharedRef<FJsonObject>)> Send;
	TFunction<void(TFunctionRef<void()>)> Run;
	TFunction<void()> OnBeforeFrame;
	TFunction<void()> OnAfterStretch;
	TFunction<void(const TSharedRef<FJsonObject>&)> OnInput;
	TArray<TSharedRef<FJsonObject>> Unsent;
	TOptional<FHostStretch> HostStretch;
	TArray<FFollowStretch> FollowStretches;
	TSet<FString> RevealZones;
	TMap<FString, FVornicClockHandler> RevealSources;
	bool bHostReveals = false;
	int64 RevealNotices = 0;
	TSet<TWeakObjectPtr<UEventsVariable>> Changed;
	TOptional<double> LastRandomState;
	TOptional<int64> HostTickGen;
	uint64 TickGenAtFrame = 0;
	TOptional<double> HostWall;
	double HostWallAt = 0.0;

	TArray<FInboxItem> Inbox;
	// The frame counter and host tick generation of the newest frame received (follower).
	TOptional<int64> LastFrameClock;
	TOptional<int64> LastFrameTickGen;
	TFunction<void()> Pending;
	TOptional<FLogicPoint> PendingPoint;
	bool bStepped = false;
	TOptional<double> GateDeadline;
	TOptional<FKeyHold> KeyHold;
	int32 PreJoinSteps = 0;
	bool bWindowPending = false;
	TArray<FMyInput> MyInputs;

	TMap<FString, FVornicClockHandler> Sources;
	TMap<FString, TArray<FRevealEntry>> HeldStretches;
	TMap<FString, int32> Counters;
	TMap<FString, TSet<int32>> OpenTimers;
	TMap<FString, TDelegate<void()>> Waiting;
	TMap<FString, int64> Arrived;
	TMap<FString, int32> PreJoinCounts;
	TMap<FString, int32> ReplayCounters;
	TSet<FString> ReplayWaiting;
	int32 ReplayDepth = 0;
	TMap<double, TArray<TDelegate<void()>>> TimerBuckets;
	int32 LineageCounter = 0;
	int32 Lineage = -1;
	int32 ChainPeer = -1;
	bool bHostCrossings = false;
	bool bHostTemplateEnds = false;
	bool bHostReads = false;

	TFunction<void(UEventsVariable*)> OnRoomVariable;
	TMap<TWeakObjectPtr<UEventsVariable>, double> WrittenAt;
	FTimerHandle SettleTimer;
	FOwnWriteMap OwnWrites;
	TMap<TWeakObjectPtr<UEventsVariable>, FString> RoomValues;
	bool bApplyingRows = false;

	TSet<FString> OpenAtJoin;
	bool bAdopted = false;
	TArray<FVornicPriorValue> PriorValues;
	TArray<FVornicRewind> Rewinds;

	TOptional<FReplayWindow> Window;
	TDelegate<void()> OnCaughtUp;

	TMap<FString, TMap<FString, FVornicClockHandler>> EntitySources;
	bool bApplyingFrame = false;
	TOptional<int64> FrameHostTick;

	// The numbered key of a base key and a number: "base#n".
	static FString NumberedKey(const FString& BaseKey, int32 Number);

private:
	// The owner's room random state.
	TOptional<double> RoomRandomState() const;
	void SetRoomRandomState(double State) const;
	// The owner's room variables, live and in order.
	TArray<UEventsVariable*> RoomVariables() const;
	UEventsVariable* FindRoomVariable(const FString& GuidText) const;
	// Runs a wrapped step through the session's run function when it is bound.
	void RunStep(TFunction<void()>& Step);
	// The parked work of a follower wait or read of that numbered key, or runs it when its release
	// came first.
	void ParkOrRun(const FString& Id, TDelegate<void()> Delegate);
	// Numbers a keyed wait or read: a follower parks it (0 comes back), the host keeps the number
	// open for its release and returns it.
	int32 NumberWait(const FString& BaseKey, TDelegate<void()>& Delegate);
	void SettleStep();
	// Sends the frame, or keeps it for after the running host stretch.
	void SendOrCollect(const TSharedRef<FJsonObject>& Frame);
	void QueueAction(TFunction<void()> Action, TOptional<int64> HostTick);
	// Host: the release of a wait or read: its frame with "w" and the work in that stretch.
	void Release(const FString& BaseKey, int32 Number, const TDelegate<void()>& Work);
	void SetNextTickTimer();
};
