// Whether a sign-in token belongs to the account a joining player names: the web service's record of
// the token's user (GET /user/display with the token as bearer) must carry that id as its "guid".
// The token goes into that one request's header and nowhere else.
#pragma once

#include "CoreMinimal.h"
#include "Misc/IntervalLog.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

namespace VornicJoiningAccount
{
	// The longest id and token a Join may name (longer ones are sent nowhere), and the longest
	// answer read (a user record is a few hundred bytes): settings of the game ini's
	// [/Script/VornicRIZiziri.VornicViewerGameMode], MaxJoiningAccountIdChars (128),
	// MaxJoiningAccountTokenChars (4,096) and MaxJoiningAccountAnswerBytes (64 KiB).

	// The lines a server says of claims the service did not confirm: one an IntervalSeconds (0: each),
	// which counts those since the last. Shared with the checks still running.
	struct FRefusalLines
	{
		double IntervalSeconds = 1.0;
		FIntervalLog Log;
	};

	// Asks the web service at Origin. OnDone runs once, on the game thread: true only when the service
	// named the claimed account, with the web-service user id its record gives the account (-1 when
	// it gives none that is a whole number from 0 to MAX_int32). Any other outcome (a malformed claim,
	// no answer within TimeoutSeconds, a refusal, another account, an answer that is no user record)
	// is said in Lines and gives false. Returns what cancels the check (empty when it answered at
	// once): its request ends, letting go of its connection, and OnDone gives false without a line.
	TFunction<void()> Check(const FString& Origin, const FString& ClaimedId, const FString& Token, float TimeoutSeconds, const TSharedRef<FRefusalLines>& Lines,
		TFunction<void(bool bConfirmed, int32 UserId)> OnDone);
}
