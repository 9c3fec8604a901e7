// A scene script's HTTP answer as it arrives: kept within the answer cap of every script request
// and charged to the scene's allowance (a request slot while it is in flight, its bytes as they
// come), so that many requests together hold no more than the scene's total. Past either, the
// transfer stops and the request fails with the reason.
#pragma once

#include "CappedResponseBody.h"

#include <atomic>

class FVornicAnswerHold;
class FVornicRequestSlot;

class VORNICRIZIZIRI_API FVornicScriptAnswer final : public FCappedResponseBody
{
public:
	FVornicScriptAnswer(const FDownloadLimits& InLimits, TSharedRef<FVornicAnswerHold> InHold, TSharedPtr<FVornicRequestSlot> InSlot);
	~FVornicScriptAnswer() override;

	// The scene's answers could hold no more of it (the transfer was stopped), or of its text.
	bool IsOverSceneTotal() const { return bOverSceneTotal.load(); }
	void MarkOverSceneTotal() { bOverSceneTotal = true; }
	// Past the answer's own limits or the scene's total.
	bool WasRefused() const { return WasStopped() || IsOverSceneTotal(); }
	// Why, to end a sentence about the answer ("it is larger than 1024 bytes").
	FString DescribeRefusal() const;
	// What the answer holds of the scene's total; the request keeps it with the answer.
	const TSharedRef<FVornicAnswerHold>& GetHold() const { return Hold; }
	// The request completed: its slot is free for the scene's next one.
	void EndFlight();
	// The answer is not kept: its bytes go, and what they held of the scene's total with them.
	void Drop();

protected:
	bool Keep(const void* Data, int64 Length) override;

private:
	const TSharedRef<FVornicAnswerHold> Hold;
	TSharedPtr<FVornicRequestSlot> Slot;
	std::atomic<bool> bOverSceneTotal{false};
};
