// A client game instance signed in with the account its test sets (that also keeps what the engine
// said of a busy server's tries), and a server game mode that
// holds the check of each joining player's account until the test answers it (and may admit only
// confirmed accounts).
#pragma once

#include "CoreMinimal.h"
#include "Engine/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "JoiningAccountTestTypes.generated.h"

UCLASS()
class UNetTestSignedInGameInstance : public UGameInstance
{
	GENERATED_BODY()
public:
	bool GetJoiningAccount(const FURL& ServerURL, bool bServerAsks, FString& OutId, FString& OutToken) const override
	{
		bServerAsked = bServerAsks;
		JoinedURLs.Add(ServerURL);
		OutId = Id;
		OutToken = Token;
		return !Id.IsEmpty();
	}
	// As a viewer's: hosting is this side's own option.
	void GetOwnTravelOptions(TArray<FString>& OutKeys) const override { OutKeys.Add(TEXT("bIsHost")); }
	void OnSentToAnotherServer(const FURL& From, const FURL& To) override { SentOn.Add({From.GetHostPortString(), To.GetHostPortString()}); }
	void OnServerMovesEnded(int32 Moves, const FURL& LastTo) override { MovesEnded.Add({Moves, LastTo.GetHostPortString()}); }
	void OnServerBusyRetry(const FURL& Server, int32 Attempt, int32 Attempts, double DelaySeconds) override
	{
		(void)Server;
		BusyRetries.Add({Attempt, Attempts, DelaySeconds});
	}

	static inline FString Id;
	static inline FString Token;
	// What the server said at the last Join, the addresses of the Joins (their options included),
	// and the servers that sent this machine on ("from", "to").
	static inline bool bServerAsked = false;
	static inline TArray<FURL> JoinedURLs;
	static inline TArray<TPair<FString, FString>> SentOn;
	// The bursts of such moves that ended: their counts and last addresses.
	static inline TArray<TPair<int32, FString>> MovesEnded;
	// The tries the engine said it would make of a server that turned this machine away as busy.
	struct FBusyRetry
	{
		int32 Attempt = 0;
		int32 Attempts = 0;
		double DelaySeconds = 0.0;
	};
	static inline TArray<FBusyRetry> BusyRetries;
};

// A check the test answers (once: a later answer, or one after the check was cancelled, does
// nothing).
struct FNetTestAccountClaim
{
	FString Id;
	FString Token;
	double TimeLimit = 0.0;
	TFunction<void(const FUniqueNetIdRepl&)> Answer;
	// Whether the server cancelled it.
	TSharedRef<bool> bCancelled = MakeShared<bool>(false);
};

UCLASS()
class ANetTestAccountGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	// A cancelled check lets go at once (answering with no account), unless bHoldCancelled: then it
	// still waits for the test's answer, as one whose request takes a while to end.
	TFunction<void()> CheckJoiningAccount(const FString& ClaimedId, const FString& Token, double TimeLimitSeconds,
		TFunction<void(const FUniqueNetIdRepl&)> OnChecked) override
	{
		const TSharedRef<bool> bAnswered = MakeShared<bool>(false);
		const TSharedRef<TFunction<void(const FUniqueNetIdRepl&)>> Once = MakeShared<TFunction<void(const FUniqueNetIdRepl&)>>(MoveTemp(OnChecked));
		const auto Answer = [bAnswered, Once](const FUniqueNetIdRepl& UniqueId) {
			if (!*bAnswered)
			{
				*bAnswered = true;
				(*Once)(UniqueId);
			}
		};
		FNetTestAccountClaim Claim{ClaimedId, Token, TimeLimitSeconds, Answer};
		Claims.Add(Claim);
		return [Answer, bCancelled = Claim.bCancelled]() {
			*bCancelled = true;
			if (!bHoldCancelled)
			{
				Answer(FUniqueNetIdRepl());
			}
		};
	}
	bool AdmitsOnlyConfirmedAccounts() const override { return bOnlyConfirmed; }

	static inline TArray<FNetTestAccountClaim> Claims;
	static inline bool bOnlyConfirmed = false;
	static inline bool bHoldCancelled = false;
};
