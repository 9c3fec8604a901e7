// A scene script's HTTP answer as it arrives: kept within the answer cap of every script request
// and charged to the scene's allowance (a request slot while it is in flight, its bytes as they
// come, in the scene's line of answers in flight), so that many requests together hold no more than
// the scene's total. A piece the line has no room for now holds the transfer back until it has;
// past the answer's cap, or past the scene's total for the first in the line, the transfer stops
// and the request fails with the reason.
#pragma once

#include "CappedResponseBody.h"

#include <atomic>

class FVornicAnswerHold;
class FVornicRequestSlot;

class VORNICRIZIZIRI_API FVornicScriptAnswer final : public FCappedResponseBody
{
public:
	// Joins the scene's line of answers (the hold's), keeping room for itself at its cap with its
	// text once it is first.
	FVornicScriptAnswer(const FDownloadLimits& InLimits, TSharedRef<FVornicAnswerHold> InHold, TSharedPtr<FVornicRequestSlot> InSlot);
	~FVornicScriptAnswer() override;

	// Makes the request stream its body into the answer, its transfer held back while the line has
	// no room for the next piece.
	static void StreamInto(const FHttpRequestRef& Request, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer);

	// The scene's answers could hold no more of it (the transfer was stopped), or of its text.
	bool IsOverSceneTotal() const { return bOverSceneTotal.load(); }
	void MarkOverSceneTotal() { bOverSceneTotal = true; }
	// Past the answer's own limits or the scene's total.
	bool WasRefused() const { return WasStopped() || IsOverSceneTotal(); }
	// Why, to end a sentence about the answer ("it is larger than 1024 bytes").
	FString DescribeRefusal() const;
	// What the answer holds of the scene's total; the request keeps it with the answer.
	const TSharedRef<FVornicAnswerHold>& GetHold() const { return Hold; }
	// The answer is complete with its text: its slot is free for the scene's next request and it
	// leaves the line.
	void EndFlight();
	// The answer is not kept: its bytes go, and what they held of the scene's total with them.
	void Drop();

protected:
	bool Keep(const void* Data, int64 Length) override;
	EHttpBodyPiece KeepOrHoldBack(const void* Data, int64 Length) override;

private:
	const TSharedRef<FVornicAnswerHold> Hold;
	TSharedPtr<FVornicRequestSlot> Slot;
	std::atomic<bool> bOverSceneTotal{false};
	// The transfer to resume once room has come.
	TWeakPtr<IHttpRequest, ESPMode::ThreadSafe> Transfer;
};
