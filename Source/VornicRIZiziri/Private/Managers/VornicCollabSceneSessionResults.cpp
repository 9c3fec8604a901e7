// Room results: the one machine that can produce a value (the host's HTTP answer, a key lookup, a
// user's report) sends it under a key that every machine makes alike; the others await that key.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicController.h"
#include "Dom/JsonObject.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

namespace
{
	// Results kept for late joiners: the first four keys of a name, 1 MiB of text in all.
	constexpr int32 MaxKeptCount = 4;
	constexpr int32 MaxKeptChars = 1 << 20;

	FString ResultKeyOf(const FJsonObject& Result)
	{
		FString Key;
		Result.TryGetStringField(TEXT("key"), Key);
		return Key.ToLower();
	}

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
	if (!OwedResults.RemoveAndCopyValue(Token, ResultKey))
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
	int32& Count = ResultKeyCounts.FindOrAdd(Key.ToLower());
	Count = Count < MAX_int32 ? Count + 1 : Count;
	return FString::Printf(TEXT("%s#%d"), *Key, Count);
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
	KeepResult(Result);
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
	if (GonePeers.Num() == 0)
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
	if (!Failure || !Failure->bHostAnswers || Rest.IsEmpty() || Rest.Len() > 10 || !Rest.IsNumeric() || !GonePeers.Contains(FCString::Atoi(*Rest)))
	{
		return;
	}
	ResolveResult(ResultKey, [Failure](FJsonObject& Result) { Failure->Fill(Result); });
}

void UVornicCollabSceneSession::SettleLeaverResults(int32 PeerId)
{
	GonePeers.Add(PeerId);
	TArray<FString> Keys;
	AwaitedResults.GetKeys(Keys);
	for (const FString& Key : Keys)
	{
		AnswerGone(Key);
	}
}

void UVornicCollabSceneSession::FailAwaitedResults()
{
	// Answered here only: nobody in the room is left to tell.
	TArray<FString> Keys;
	AwaitedResults.GetKeys(Keys);
	for (const FString& Key : Keys)
	{
		const FFailure* Failure = FailureOf(KindOf(Key));
		TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
		Failure ? Failure->Fill(*Result) : NotOk(*Result);
		Result->SetStringField(TEXT("key"), Key);
		ApplyResult(Result);
	}
}

void UVornicCollabSceneSession::KeepResult(const TSharedRef<FJsonObject>& Result)
{
	const FString Key = ResultKeyOf(*Result);
	int32 Hash = INDEX_NONE;
	if (Key.IsEmpty() || KeptResults.Contains(Key) || !Key.FindLastChar(TEXT('#'), Hash))
	{
		return;
	}
	const FString Count = Key.Mid(Hash + 1);
	const int64 N = Count.IsNumeric() && Count.Len() < 10 ? FCString::Atoi64(*Count) : 0;
	if (N > MaxKeptCount)
	{
		return;
	}
	FString Text;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
	FJsonSerializer::Serialize(Result, Writer);
	if (int64(KeptResultChars) + Text.Len() > MaxKeptChars)
	{
		return;
	}
	KeptResultChars += Text.Len();
	KeptResults.Add(Key, Result);
}

void UVornicCollabSceneSession::AwaitResult(const FString& ResultKey, TFunction<void(const TSharedRef<FJsonObject>&)> Callback)
{
	const FString Key = ResultKey.ToLower();
	TSharedRef<FJsonObject> Arrived = MakeShared<FJsonObject>();
	if (ArrivedResults.RemoveAndCopyValue(Key, Arrived))
	{
		DeliveredResultKeys.Add(Key);
		if (Callback)
		{
			Callback(Arrived);
		}
		return;
	}
	if (bLeft)
	{
		// The room is gone: nothing will answer.
		AwaitedResults.Add(Key, MoveTemp(Callback));
		FailAwaitedResults();
		return;
	}
	AwaitedResults.Add(Key, MoveTemp(Callback));
	AnswerGone(Key);
}

void UVornicCollabSceneSession::ApplyResult(const TSharedRef<FJsonObject>& Result)
{
	const FString Key = ResultKeyOf(*Result);
	if (Key.IsEmpty() || DeliveredResultKeys.Contains(Key) || ArrivedResults.Contains(Key))
	{
		return;
	}
	KeepResult(Result);
	TFunction<void(const TSharedRef<FJsonObject>&)> Callback;
	if (AwaitedResults.RemoveAndCopyValue(Key, Callback))
	{
		// Taken out and noted first: the callback may await or send further results.
		DeliveredResultKeys.Add(Key);
		if (Callback)
		{
			Callback(Result);
		}
		return;
	}
	ArrivedResults.Add(Key, Result);
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::ResultKeyRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TPair<FString, int32>& Count : ResultKeyCounts)
	{
		// Names stamped with an input are this machine's own.
		if (!Count.Key.Contains(TEXT("@")))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Count.Key), MakeShared<FJsonValueNumber>(Count.Value)}));
		}
	}
	return Rows;
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::KeptResultRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TPair<FString, TSharedRef<FJsonObject>>& Kept : KeptResults)
	{
		Rows.Add(MakeShared<FJsonValueObject>(Kept.Value));
	}
	return Rows;
}

void UVornicCollabSceneSession::ApplyResultRows(const TArray<TSharedPtr<FJsonValue>>* KeyRows, const TArray<TSharedPtr<FJsonValue>>* ResultRows)
{
	// A joiner counts on from where the room counted, so that its next key is the room's next.
	for (const TSharedPtr<FJsonValue>& Row : KeyRows ? *KeyRows : TArray<TSharedPtr<FJsonValue>>())
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		FString Name;
		double Count = 0.0;
		if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 2 || !(*Cells)[0].IsValid() || !(*Cells)[0]->TryGetString(Name)
			|| Name.IsEmpty() || !(*Cells)[1].IsValid() || !(*Cells)[1]->TryGetNumber(Count) || !FMath::IsFinite(Count))
		{
			continue;
		}
		int32& Known = ResultKeyCounts.FindOrAdd(Name.ToLower());
		Known = FMath::Max(Known, static_cast<int32>(FMath::Clamp(Count, 0.0, double(MAX_int32))));
	}
	// Only results somebody here waits for are taken from the snapshot.
	for (const TSharedPtr<FJsonValue>& Row : ResultRows ? *ResultRows : TArray<TSharedPtr<FJsonValue>>())
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (Row.IsValid() && Row->TryGetObject(Object) && Object && Object->IsValid() && AwaitedResults.Contains(ResultKeyOf(**Object)))
		{
			ApplyResult(Object->ToSharedRef());
		}
	}
}
