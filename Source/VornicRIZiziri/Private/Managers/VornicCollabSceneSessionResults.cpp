// Room results: the one machine that can produce a value (the host's HTTP answer, a key lookup, a
// user's report) sends it under a key that every machine makes alike; the others await that key.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicController.h"
#include "Dom/JsonObject.h"

namespace
{
	// The kind of a result key: the text before its first "|", else before its count.
	FString KindOf(const FString& Key)
	{
		int32 Cut = INDEX_NONE;
		if (!Key.FindChar(TEXT('|'), Cut) && !Key.FindLastChar(TEXT('#'), Cut))
		{
			return Key.ToLower();
		}
		return Key.Left(Cut).ToLower();
	}

	// What a result of each kind says when its owner cannot answer any more. The kinds that the
	// host answers for a departed peer are marked; the others fail only when the room itself is gone.
	struct FFailure
	{
		const TCHAR* Kind;
		bool bHostAnswers;
		void (*Fill)(FJsonObject&);
	};
	void NotOk(FJsonObject& R) { R.SetBoolField(TEXT("ok"), false); }
	void NoFile(FJsonObject& R) { R.SetStringField(TEXT("file"), FString()); }
	void NoBody(FJsonObject& R)
	{
		R.SetBoolField(TEXT("ok"), false);
		R.SetNumberField(TEXT("code"), 0);
		R.SetStringField(TEXT("body"), FString());
	}
	void NoText(FJsonObject& R) { R.SetStringField(TEXT("text"), FString()); }
	const FFailure Failures[] = {
		{TEXT("rec"), true, &NotOk},
		{TEXT("shot"), true, &NotOk},
		{TEXT("dash"), true, &NotOk},
		{TEXT("recstop"), true, &NoFile},
		{TEXT("mrecstop"), false, &NoFile},
		{TEXT("upload"), true, &NoBody},
		{TEXT("http"), false, &NoBody},
		// A gone speaker's transcript is empty, so that no wait for it hangs.
		{TEXT("aistt"), true, &NoText},
	};
	// The kinds of a user's own results, whose keys carry the input they were made in.
	bool IsStampedResultKind(const FString& Kind)
	{
		for (const TCHAR* Stamped : {TEXT("rec"), TEXT("recstop"), TEXT("shot"), TEXT("dash"), TEXT("upload"), TEXT("aistt")})
		{
			if (Kind.Equals(Stamped, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}

	const FFailure* FailureOf(const FString& Kind)
	{
		for (const FFailure& Failure : Failures)
		{
			if (Kind == Failure.Kind)
			{
				return &Failure;
			}
		}
		return nullptr;
	}
}

void UVornicCollabSceneSession::SettleOwedResult(int64 Token, TFunctionRef<void(FJsonObject&)> Fill)
{
	FString ResultKey;
	if (!Results.TakeOwed(Token, ResultKey))
	{
		return;
	}
	TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
	Fill(*Result);
	if (!ResultKey.IsEmpty())
	{
		SendResult(ResultKey, Fill);
	}
	OnOwedResultSettled.Broadcast(Token, Result);
}

FString UVornicCollabSceneSession::NextResultKey(const FString& Name)
{
	// A user's own result made inside an input carries that input ("@peer.input"): every machine that
	// runs the input makes the same key, and two inputs never share one.
	FString Key = Name;
	FString Kind;
	FString Rest;
	const bool bInput = InputScope.bOpen && InputScope.Number > 0 && (InputScope.Peer != MyPeerId || HasCurrentLocalInput());
	if (bInput && Name.Split(TEXT("|"), &Kind, &Rest) && !Rest.Contains(TEXT("|")) && IsStampedResultKind(Kind))
	{
		Key += FString::Printf(TEXT("@%d.%d"), InputScope.Peer, InputScope.Number);
	}
	return Results.NextKey(Key);
}

int32 UVornicCollabSceneSession::PeerIdOf(const AVornicController* Controller) const
{
	if (!IsValid(Controller))
	{
		return -1;
	}
	if (!Controller->IsCollabProxy())
	{
		return MyPeerId;
	}
	for (const TPair<int32, FPeer>& Peer : Peers)
	{
		if (Peer.Value.Controller.Get() == Controller)
		{
			return Peer.Key;
		}
	}
	return -1;
}

void UVornicCollabSceneSession::SendResult(const FString& ResultKey, TFunctionRef<void(FJsonObject&)> Fill)
{
	TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
	Result->SetStringField(TEXT("key"), ResultKey);
	Fill(*Result);
	// The key stays the caller's even if the filler wrote one.
	Result->SetStringField(TEXT("key"), ResultKey);
	Results.Keep(Result);
	SendOrKeepResult(Result);
}

void UVornicCollabSceneSession::ResolveResult(const FString& ResultKey, TFunctionRef<void(FJsonObject&)> Fill)
{
	TSharedRef<FJsonObject> Here = MakeShared<FJsonObject>();
	Fill(*Here);
	Here->SetStringField(TEXT("key"), ResultKey);
	SendResult(ResultKey, Fill);
	ApplyResult(Here);
}

void UVornicCollabSceneSession::AnswerGone(const FString& ResultKey)
{
	if (!Results.HasGone())
	{
		return;
	}
	int32 Bar = INDEX_NONE;
	if (!ResultKey.FindChar(TEXT('|'), Bar))
	{
		return;
	}
	const FString Kind = ResultKey.Left(Bar).ToLower();
	FString Rest = ResultKey.Mid(Bar + 1);
	int32 Hash = INDEX_NONE;
	if (!Rest.FindChar(TEXT('#'), Hash))
	{
		return;
	}
	Rest = Rest.Left(Hash);
	int32 At = INDEX_NONE;
	if (Rest.FindChar(TEXT('@'), At))
	{
		Rest = Rest.Left(At);
	}
	const FFailure* Failure = FailureOf(Kind);
	if (!Failure || !Failure->bHostAnswers || Rest.IsEmpty() || Rest.Len() > 10 || !Rest.IsNumeric() || !Results.IsGone(FCString::Atoi(*Rest)))
	{
		return;
	}
	ResolveResult(ResultKey, [Failure](FJsonObject& Result) { Failure->Fill(Result); });
}

void UVornicCollabSceneSession::SettleLeaverResults(int32 PeerId)
{
	Results.NoteGone(PeerId);
	for (const FString& Key : Results.AwaitedKeys())
	{
		AnswerGone(Key);
	}
}

void UVornicCollabSceneSession::FailAwaitedResults()
{
	// Answered here only: nobody in the room is left to tell.
	for (const FString& Key : Results.AwaitedKeys())
	{
		const FFailure* Failure = FailureOf(KindOf(Key));
		TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
		Failure ? Failure->Fill(*Result) : NotOk(*Result);
		Result->SetStringField(TEXT("key"), Key);
		ApplyResult(Result);
	}
}

void UVornicCollabSceneSession::AwaitResult(const FString& ResultKey, TFunction<void(const TSharedRef<FJsonObject>&)> Callback)
{
	if (Results.Await(ResultKey, MoveTemp(Callback)))
	{
		return;
	}
	// The room is gone: nothing will answer. Else the host answers a departed owner's key at once.
	if (bLeft)
	{
		FailAwaitedResults();
		return;
	}
	AnswerGone(ResultKey);
}

void UVornicCollabSceneSession::ApplyResult(const TSharedRef<FJsonObject>& Result)
{
	Results.Apply(Result);
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::ResultKeyRows() const
{
	return Results.KeyRows();
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::KeptResultRows() const
{
	return Results.KeptRows();
}

void UVornicCollabSceneSession::ApplyResultRows(const TArray<TSharedPtr<FJsonValue>>* KeyRows, const TArray<TSharedPtr<FJsonValue>>* ResultRows)
{
	// A joiner counts on from where the room counted, so that its next key is the room's next.
	if (KeyRows)
	{
		Results.ApplyKeyRows(*KeyRows);
	}
	// Only results somebody here waits for are taken from the snapshot.
	for (const TSharedPtr<FJsonValue>& Row : ResultRows ? *ResultRows : TArray<TSharedPtr<FJsonValue>>())
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (Row.IsValid() && Row->TryGetObject(Object) && Object && Object->IsValid() && Results.IsAwaited(FVornicRoomResults::KeyOf(**Object)))
		{
			ApplyResult(Object->ToSharedRef());
		}
	}
}
