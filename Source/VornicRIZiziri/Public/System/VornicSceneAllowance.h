// What one scene's scripts may hold at once through the network, beside the caps of each door: the
// sockets they open, the requests they have in flight and the bytes their answers keep (as they
// arrive, and in the request after: the bytes, their text and the JSON read from them). Many small
// doors add up, so the scene has totals; each world has its own allowance (its subsystem holds
// it), shared with the HTTP threads that charge it, and whatever runs outside a world shares the
// process's own. The limits are settings of Engine.ini [VornicScripts], read as each is applied.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/SharedPointer.h"

#include <atomic>

#include "VornicSceneAllowance.generated.h"

class FVornicSceneAllowance;

// Bytes one answer holds, charged to its scene's total while this lives (any thread); the total is
// the setting's as the hold was made.
class VORNICRIZIZIRI_API FVornicAnswerHold
{
public:
	FVornicAnswerHold(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance, int64 InMaxHeldBytes);
	~FVornicAnswerHold();
	FVornicAnswerHold(const FVornicAnswerHold&) = delete;
	FVornicAnswerHold& operator=(const FVornicAnswerHold&) = delete;

	// Adds Bytes to what this answer holds; false, charging nothing, when the scene's answers would
	// then hold more than their total.
	bool Charge(int64 Bytes);
	// Gives Bytes of what it holds back (no more than it holds).
	void Release(int64 Bytes);
	int64 GetBytes() const { return Bytes.load(); }

private:
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance;
	const int64 MaxHeldBytes;
	std::atomic<int64> Bytes{0};
};

// A request of the scene in flight, counted until this is destroyed or Finish is called.
class VORNICRIZIZIRI_API FVornicRequestSlot
{
public:
	explicit FVornicRequestSlot(TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> InAllowance);
	~FVornicRequestSlot() { Finish(); }
	FVornicRequestSlot(const FVornicRequestSlot&) = delete;
	FVornicRequestSlot& operator=(const FVornicRequestSlot&) = delete;
	void Finish();

private:
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance;
	std::atomic<bool> bFinished{false};
};

class VORNICRIZIZIRI_API FVornicSceneAllowance : public TSharedFromThis<FVornicSceneAllowance, ESPMode::ThreadSafe>
{
public:
	// The allowance of the scene WorldContext is in (its world's), else the process's own.
	static TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> For(const UObject* WorldContext);

	// Sockets: MaxSceneSockets (8) open or opening at once; SceneSocketWaitingBytes (64 MiB) that
	// they may have waiting for the game thread together, shared out evenly (each socket may have
	// its share, the total over MaxSceneSockets, waiting); SceneSocketMaxMessageBytes (4 MiB), the
	// longest text message one takes.
	static int32 GetMaxSockets();
	static int64 GetSocketWaitingShare();
	static uint64 GetSocketMaxMessageBytes();

	// Requests: MaxSceneRequests (16) in flight at once; a new one past them gets no slot (null).
	TSharedPtr<FVornicRequestSlot> TryStartRequest();
	int32 GetRequestsInFlight() const { return RequestsInFlight.load(); }
	static int32 GetMaxRequests();

	// Answer bytes: SceneAnswerBytes (96 MiB, room for one answer at its cap with its text and JSON) that the scene's answers may hold together.
	TSharedRef<FVornicAnswerHold> NewHold();
	int64 GetHeldBytes() const { return HeldBytes.load(); }
	static int64 GetMaxHeldBytes();

private:
	friend class FVornicAnswerHold;
	friend class FVornicRequestSlot;
	std::atomic<int64> HeldBytes{0};
	std::atomic<int32> RequestsInFlight{0};
};

// The world's own allowance.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneAllowanceSubsystem : public UWorldSubsystem
{
	GENERATED_BODY()

public:
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe>& GetAllowance() const { return Allowance; }

private:
	TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = MakeShared<FVornicSceneAllowance, ESPMode::ThreadSafe>();
};
