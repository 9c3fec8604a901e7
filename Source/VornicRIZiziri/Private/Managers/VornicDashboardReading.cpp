// The dashboard session's reading half: searches of the attribute store, turned into feedback cards
// and the pool of shared notes.
#include "Managers/VornicDashboardPool.h"
#include "Managers/VornicDashboardSession.h"

#include "CappedResponseBody.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Internationalization/Text.h"
#include "Misc/DateTime.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "Tools/VornicFeedbackCards.h"

#include <cmath>

// Posts searches to the attribute store and turns the returned rows into feedback cards or one
// pool of entries, replies and user names. A row carries its identity in a key object and its
// content as JSON text inside a string, so each row is split and parsed before a typed record is
// filled. SendSearch reports every outcome through its callback. ReadPool runs three searches at
// once over one shared state and answers when the last has come back. Stamps are turned into local
// time while rows are read.
DEFINE_LOG_CATEGORY_STATIC(LogVornicDashboardReading, Log, All);

namespace
{
	// Sent as the request's limit and compared with the number of rows returned, so the two must
	// stay the same value.
	constexpr int32 SearchLimit = 500;

	// A row's dynamic key and its value text parsed as an object; false for a row that is not usable.
	bool DashSplitRow(const TSharedPtr<FJsonValue>& Row, TSharedPtr<FJsonObject>& OutKey, TSharedPtr<FJsonObject>& OutValue)
	{
		if (!Row.IsValid() || Row->Type != EJson::Object)
		{
			return false;
		}
		const TSharedPtr<FJsonObject> Object = Row->AsObject();
		const TSharedPtr<FJsonValue> Key = Object->TryGetField(TEXT("dynamic_key"));
		const TSharedPtr<FJsonValue> Value = Object->TryGetField(TEXT("value"));
		// The value must be a string here, because its content is JSON text that needs a second
		// parse.
		if (!Key.IsValid() || Key->Type != EJson::Object || !Value.IsValid() || Value->Type != EJson::String)
		{
			return false;
		}
		TSharedPtr<FJsonObject> Parsed;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Value->AsString()), Parsed) || !Parsed.IsValid())
		{
			return false;
		}
		// The outputs are set only after every check has passed, so a false result leaves them as
		// they were.
		OutKey = Key->AsObject();
		OutValue = Parsed;
		return true;
	}

	// The non-empty "url" texts of the objects in the array under Key, in order.
	void DashCollectUrls(const TSharedPtr<FJsonObject>& Value, const TCHAR* Key, TArray<FString>& OutUrls)
	{
		const TArray<TSharedPtr<FJsonValue>>* Items = nullptr;
		// A missing or non-array field adds nothing, so rows without media need no special case.
		if (!Value->TryGetArrayField(Key, Items))
		{
			return;
		}
		for (const TSharedPtr<FJsonValue>& Item : *Items)
		{
			FString Url;
			if (Item.IsValid() && Item->Type == EJson::Object && Item->AsObject()->TryGetStringField(TEXT("url"), Url) && !Url.IsEmpty())
			{
				OutUrls.Add(Url);
			}
		}
	}

	// A missing field reads as an empty string, which is why callers test for emptiness instead of
	// presence.
	FString Text(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		FString Value;
		Object->TryGetStringField(Key, Value);
		return Value;
	}

	bool Flag(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		bool bValue = false;
		Object->TryGetBoolField(Key, bValue);
		return bValue;
	}

	// The id comes from the row's key and the rest from its value. Missing fields keep their
	// defaults; whether the entry is usable is decided by the caller, which drops one without an
	// id.
	FVornicDashboardEntry EntryOf(const TSharedPtr<FJsonObject>& Key, const TSharedPtr<FJsonObject>& Value)
	{
		FVornicDashboardEntry Entry;
		Entry.Eid = Text(Key, TEXT("eid"));
		Entry.CardCid = Text(Value, TEXT("card_cid"));
		Entry.Title = Text(Value, TEXT("title"));
		Entry.Text = Text(Value, TEXT("text"));
		Entry.Who = Text(Value, TEXT("who"));
		Entry.UserGuid = Text(Value, TEXT("user_guid"));
		Entry.When = UVornicDashboardSession::ReadStamp(Value);
		Entry.Origin = Text(Value, TEXT("origin"));
		const TSharedPtr<FJsonObject>* Location = nullptr;
		double Yaw = 0.0;
		if (Value->TryGetObjectField(TEXT("location"), Location) && Location && (*Location)->TryGetNumberField(TEXT("yaw"), Yaw))
		{
			Entry.Yaw = float(Yaw);
		}
		DashCollectUrls(Value, TEXT("snapshots"), Entry.Snapshots);
		DashCollectUrls(Value, TEXT("audios"), Entry.Audios);
		const TArray<TSharedPtr<FJsonValue>>* Strokes = nullptr;
		// Only the first drawing is read, which matches MediaJson, where a note writes at most
		// one.
		if (Value->TryGetArrayField(TEXT("strokes"), Strokes) && !Strokes->IsEmpty() && (*Strokes)[0].IsValid() && (*Strokes)[0]->Type == EJson::Object)
		{
			const TSharedPtr<FJsonObject> First = (*Strokes)[0]->AsObject();
			Entry.StrokesUrl = Text(First, TEXT("url"));
			double Count = 0.0;
			// Read as a double so that odd numbers can be handled before the cast: 3.7 becomes 3,
			// and 1e12 becomes MAX_int32.
			if (First->TryGetNumberField(TEXT("count"), Count) && std::isfinite(Count))
			{
				// Truncated toward zero, within what the count can hold.
				Entry.StrokeCount = int32(FMath::Clamp(std::trunc(Count), double(MIN_int32), double(MAX_int32)));
			}
		}
		return Entry;
	}

	FVornicDashboardReplyRow ReplyOf(const TSharedPtr<FJsonObject>& Key, const TSharedPtr<FJsonObject>& Value)
	{
		FVornicDashboardReplyRow Reply;
		Reply.Rid = Text(Key, TEXT("rid"));
		Reply.Eid = Text(Key, TEXT("eid"));
		Reply.Who = Text(Value, TEXT("who"));
		Reply.UserGuid = Text(Value, TEXT("user_guid"));
		Reply.Text = Text(Value, TEXT("text"));
		Reply.When = UVornicDashboardSession::ReadStamp(Value);
		// Anything not marked as dashboard counts as coming from the viewer, including a row with
		// no source. NoteRowValue marks its replies "vr".
		Reply.bFromViewer = !Text(Value, TEXT("source")).Equals(TEXT("dashboard"), ESearchCase::IgnoreCase);
		DashCollectUrls(Value, TEXT("snapshots"), Reply.Snapshots);
		DashCollectUrls(Value, TEXT("audios"), Reply.Audios);
		return Reply;
	}

	TSharedRef<FJsonObject> KindFilter(const TCHAR* Kind)
	{
		const TSharedRef<FJsonObject> Filter = MakeShared<FJsonObject>();
		Filter->SetStringField(TEXT("kind"), Kind);
		return Filter;
	}

	// The state of one pool read: three searches, one answer.
	struct FPool
	{
		FVornicDashboardPool Pool;
		// Must equal the number of searches ReadPool starts: with a higher number it would never
		// answer, with a lower one it would answer before all rows are in.
		int32 Pending = 3;
		bool bFailed = false;
		// Holds the most recent failure when more than one search fails.
		FString Error;
		bool bDelivered = false;
	};
}

// Calls OnDone with the rows or with an error text. The rows belong to the parsed answer, which
// ends with the callback, so a receiver must copy what it wants to keep.
void UVornicDashboardSession::SendSearch(const TSharedRef<FJsonObject>& Filter, TFunction<void(bool, const TArray<TSharedPtr<FJsonValue>>&, const FString&)> OnDone)
{
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetObjectField(TEXT("dynamic_key"), Filter);
	Body->SetNumberField(TEXT("limit"), SearchLimit);
	FString Content;
	FJsonSerializer::Serialize(Body, TJsonWriterFactory<>::Create(&Content));

	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("POST"));
	Request->SetURL(ServerUrl + TEXT("/attribute/search"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	// The token and the key travel in this request's headers only.
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + ServerToken);
	Request->SetHeader(TEXT("X-DA-Key"), WriteKey);
	Request->SetContentAsString(Content);
	FString Kind;
	// Copied out for the log message, so the completion handler does not have to hold the filter.
	Filter->TryGetStringField(TEXT("kind"), Kind);
	// The rows of a search are a listing.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::ListBytes);
	Request->OnProcessRequestComplete().BindLambda([Kind, Received, OnDone = MoveTemp(OnDone)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
		const TArray<TSharedPtr<FJsonValue>> None;
		if (!bCompleted || !Response)
		{
			OnDone(false, None, TEXT("the dashboard server did not answer"));
			return;
		}
		TSharedPtr<FJsonObject> Answer;
		// The text comes from the capped body attached to the request; Response is only checked
		// for existence. Capturing Received keeps that body alive until the answer arrives.
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Received->GetText()), Answer) || !Answer.IsValid())
		{
			OnDone(false, None, TEXT("the dashboard server answered with something unreadable"));
			return;
		}
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		// The presence of "results" decides success, not the HTTP status. An answer without it is
		// explained through its "status_code".
		if (Answer->TryGetArrayField(TEXT("results"), Rows))
		{
			// A page of exactly 500 rows also warns, since nothing here tells a full page from a
			// cut one.
			if (Rows->Num() >= SearchLimit)
			{
				// No paging: rows beyond the first page are not read.
				UE_LOG(LogVornicDashboardReading, Warning, TEXT("Dashboard: the search for \"%s\" rows filled its page of %d; later rows are not read"), *Kind, SearchLimit);
			}
			OnDone(true, *Rows, FString());
			return;
		}
		FString Code;
		Answer->TryGetStringField(TEXT("status_code"), Code);
		OnDone(false, None, WhyRefused(Code));
	});
	Request->ProcessRequest();
}

// Answers at once when the session is not open. Otherwise it skips rows that cannot be parsed and
// cards without a name, so one bad row does not lose the others.
void UVornicDashboardSession::ReadCards(TFunction<void(bool, const TArray<FVornicFeedbackCard>&, const FString&)> OnDone)
{
	const FString Closed = WhyNotOpen();
	if (!Closed.IsEmpty())
	{
		OnDone(false, TArray<FVornicFeedbackCard>(), Closed);
		return;
	}
	SendSearch(KindFilter(TEXT("card")), [OnDone = MoveTemp(OnDone)](bool bOk, const TArray<TSharedPtr<FJsonValue>>& Rows, const FString& Error) {
		TArray<FVornicFeedbackCard> Cards;
		if (!bOk)
		{
			OnDone(false, Cards, Error);
			return;
		}
		for (const TSharedPtr<FJsonValue>& Row : Rows)
		{
			TSharedPtr<FJsonObject> Key;
			TSharedPtr<FJsonObject> Value;
			if (!DashSplitRow(Row, Key, Value))
			{
				continue;
			}
			FVornicFeedbackCard Card;
			Card.Cid = Text(Key, TEXT("cid"));
			Card.Name = Text(Value, TEXT("name"));
			Card.Title = Text(Value, TEXT("title"));
			Card.Prompt = Text(Value, TEXT("prompt"));
			Card.bMandatory = Flag(Value, TEXT("mandatory"));
			Card.bBuiltin = Flag(Value, TEXT("builtin"));
			if (!Card.Name.IsEmpty())
			{
				Cards.Add(MoveTemp(Card));
			}
		}
		OnDone(true, Cards, FString());
	});
}

void UVornicDashboardSession::ReadPool(TFunction<void(bool, const FVornicDashboardPool&, const FString&)> OnDone)
{
	const FString Closed = WhyNotOpen();
	if (!Closed.IsEmpty())
	{
		OnDone(false, FVornicDashboardPool(), Closed);
		return;
	}
	const TSharedRef<FPool, ESPMode::ThreadSafe> Shared = MakeShared<FPool, ESPMode::ThreadSafe>();
	enum class ERows { Entries, Replies, Users };
	// Makes one callback per search. Each knows its row kind, and all of them share the same state
	// and a copy of OnDone.
	const auto Handler = [Shared, OnDone](ERows Rows) {
		return [Shared, OnDone, Rows](bool bOk, const TArray<TSharedPtr<FJsonValue>>& Answer, const FString& Error) {
			FPool& Read = *Shared;
			if (!bOk)
			{
				// Does not return here, because the count below must still go down or the pool
				// would never be delivered. SendSearch passes an empty list on failure, so the
				// loop does nothing.
				Read.bFailed = true;
				Read.Error = Error;
			}
			for (const TSharedPtr<FJsonValue>& Row : Answer)
			{
				TSharedPtr<FJsonObject> Key;
				TSharedPtr<FJsonObject> Value;
				if (!DashSplitRow(Row, Key, Value))
				{
					continue;
				}
				if (Rows == ERows::Entries)
				{
					FVornicDashboardEntry Entry = EntryOf(Key, Value);
					if (!Entry.Eid.IsEmpty())
					{
						Read.Pool.Entries.Add(MoveTemp(Entry));
					}
				}
				else if (Rows == ERows::Replies)
				{
					FVornicDashboardReplyRow Reply = ReplyOf(Key, Value);
					// A reply needs its own id and that of the entry it answers, or it could not
					// be placed.
					if (!Reply.Rid.IsEmpty() && !Reply.Eid.IsEmpty())
					{
						Read.Pool.Replies.Add(MoveTemp(Reply));
					}
				}
				else
				{
					const FString User = Text(Key, TEXT("user_guid"));
					const FString Name = Text(Value, TEXT("name"));
					if (!User.IsEmpty() && !Name.IsEmpty())
					{
						// Adding a key that is already in the map replaces its value, so the last
						// row for a user decides the name.
						Read.Pool.Users.Add(User, Name);
					}
				}
			}
			// The count goes 3, 2, 1, 0 in whatever order the answers come, and only the last
			// callback passes the check below.
			--Read.Pending;
			if (Read.Pending >= 1 || Read.bDelivered)
			{
				return;
			}
			Read.bDelivered = true;
			if (Read.bFailed)
			{
				// One failed search discards the whole pool, so callers do not mistake a partial
				// read for a complete one.
				OnDone(false, FVornicDashboardPool(), Read.Error);
				return;
			}
			// Newest first. Comparing text is enough because the stamps run from year to minute
			// with fixed widths.
			Read.Pool.Entries.Sort([](const FVornicDashboardEntry& A, const FVornicDashboardEntry& B) { return A.When.Compare(B.When, ESearchCase::IgnoreCase) > 0; });
			OnDone(true, Read.Pool, FString());
		};
	};
	SendSearch(KindFilter(TEXT("entry")), Handler(ERows::Entries));
	SendSearch(KindFilter(TEXT("reply")), Handler(ERows::Replies));
	SendSearch(KindFilter(TEXT("user")), Handler(ERows::Users));
}

FString UVornicDashboardSession::ReadStamp(const TSharedPtr<FJsonObject>& Value)
{
	// An empty zone name makes the formatter use the machine's local time zone.
	return ReadStampInZone(Value, FString());
}

// Converts stamps known to be UTC, meaning those marked "utc" and those from the dashboard. Other
// stamps, and those that do not parse, are returned as written.
FString UVornicDashboardSession::ReadStampInZone(const TSharedPtr<FJsonObject>& Value, const FString& TimeZone)
{
	if (!Value.IsValid())
	{
		return FString();
	}
	const FString Stamp = Text(Value, TEXT("stamp"));
	const bool bUtc = Text(Value, TEXT("tz")).Equals(TEXT("utc"), ESearchCase::IgnoreCase);
	const bool bFromDashboard = Text(Value, TEXT("source")).Equals(TEXT("dashboard"), ESearchCase::IgnoreCase);
	FDateTime Utc;
	// Stamps stop at the minute while the parser also expects seconds, so ":00" is added.
	if ((!bUtc && !bFromDashboard) || !FDateTime::Parse(Stamp + TEXT(":00"), Utc))
	{
		return Stamp;
	}
	const FString Local = FText::AsDateTime(Utc, TEXT("yyyy-MM-dd HH:mm"), TimeZone).ToString();
	// The pattern yields 16 characters: 10 for the date, 1 space and 5 for the time. Another
	// length means the formatter did not follow it.
	if (Local.Len() == 16)
	{
		return Local;
	}
	// The formatter could not help: shift by the machine's current offset, in whole minutes.
	const int64 MinuteTicks = 600000000;
	// The clock is read twice, a moment apart, so the difference can miss the true offset by a few
	// ticks. The rounding below removes that.
	const int64 Offset = (FDateTime::Now() - FDateTime::UtcNow()).GetTicks();
	// A tick is 100 nanoseconds, so a minute has 600,000,000. Integer division cuts toward zero,
	// hence half a minute is added to positive offsets and subtracted from negative ones: 119.999
	// minutes becomes 120, and -119.999 becomes -120.
	const int64 Rounded = (Offset >= 0 ? Offset + MinuteTicks / 2 : Offset - MinuteTicks / 2) / MinuteTicks * MinuteTicks;
	return (Utc + FTimespan(Rounded)).ToString(TEXT("%Y-%m-%d %H:%M"));
}
