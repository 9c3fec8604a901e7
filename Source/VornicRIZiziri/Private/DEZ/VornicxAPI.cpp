/*
 * Builds xAPI statements as JSON and posts them to a learning record store. InitxAPIData checks
 * and stores the endpoint, authorization, actor and registration in one shared instance, and it
 * must succeed before RequestxAPI sends anything. A statement is first converted generically, and
 * then ValidateStatement walks the JSON beside the original record and removes members that are
 * unset. The answer arrives later in OnxAPISent, which fills in the command and calls its
 * completion delegate. The remaining functions supply parts of statements, such as durations,
 * activity ids and the organization.
 */
#include "DEZ/VornicxAPI.h"

#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "JsonObjectConverter.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicxAPI, Log, All);

namespace
{
	constexpr const TCHAR* LaunchedVerb = TEXT("http://adlnet.gov/expapi/verbs/launched");

	// Writes Value under Key, dropping the other letter cases the generic converter may have used.
	void WriteKey(FJsonObject& Object, const TCHAR* Key, const FString& Value)
	{
		for (const TCHAR* Other : {TEXT("iD"), TEXT("Id"), TEXT("ID")})
		{
			// The comparison ignores case, so these spellings are removed only when Key itself is
			// some form of "id".
			if (FCString::Stricmp(Other, Key) == 0)
			{
				Object.RemoveField(Other);
			}
		}
		Object.SetStringField(Key, Value);
	}

	// The id treatment: an empty id removes "id", a set one is written under "id".
	void WriteId(FJsonObject& Object, const FString& Id)
	{
		if (Id.IsEmpty())
		{
			for (const TCHAR* Key : {TEXT("id"), TEXT("iD"), TEXT("Id"), TEXT("ID")})
			{
				Object.RemoveField(Key);
			}
			return;
		}
		WriteKey(Object, TEXT("id"), Id);
	}

	void RemoveIfEmpty(FJsonObject& Object, const TCHAR* Key, bool bEmpty)
	{
		if (bEmpty)
		{
			Object.RemoveField(Key);
		}
	}

	// Returns null both for a missing member and for one that is not an object, so callers handle
	// the two alike.
	TSharedPtr<FJsonObject> Child(FJsonObject& Object, const TCHAR* Key)
	{
		const TSharedPtr<FJsonValue> Value = Object.TryGetField(Key);
		return Value.IsValid() && Value->Type == EJson::Object ? Value->AsObject() : nullptr;
	}

	// The items of an array member that are objects, in order (a missing member gives none).
	TArray<TSharedPtr<FJsonObject>> Items(FJsonObject& Object, const TCHAR* Key)
	{
		TArray<TSharedPtr<FJsonObject>> Result;
		const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
		if (Object.TryGetArrayField(Key, Values))
		{
			for (const TSharedPtr<FJsonValue>& Value : *Values)
			{
				// An item that is not an object leaves a null in its place. Skipping it would
				// shift the later items against the record list they are matched with by index.
				Result.Add(Value.IsValid() && Value->Type == EJson::Object ? Value->AsObject() : nullptr);
			}
		}
		return Result;
	}

	// The tri-state flags: negative removes the member, else a boolean.
	void WriteTriState(FJsonObject& Object, const TCHAR* Key, int32 Value)
	{
		// A value of -1 leaves the member out, 0 writes false and 1 writes true.
		Object.RemoveField(Key);
		if (Value >= 0)
		{
			Object.SetBoolField(Key, Value > 0);
		}
	}

	void WriteGroupingItems(FJsonObject& Activities, const TCHAR* Key, const TArray<FVRxAPIContextActivitiesGroupingItem>& List)
	{
		if (List.IsEmpty())
		{
			Activities.RemoveField(Key);
			return;
		}
		const TArray<TSharedPtr<FJsonObject>> Objects = Items(Activities, Key);
		// Record and JSON item belong together by position; the double bound covers a JSON array
		// shorter than the list.
		for (int32 Index = 0; Index < List.Num() && Index < Objects.Num(); ++Index)
		{
			if (const TSharedPtr<FJsonObject>& Item = Objects[Index])
			{
				WriteId(*Item, List[Index].id);
				RemoveIfEmpty(*Item, TEXT("objectType"), List[Index].objectType.IsEmpty());
			}
		}
	}

	void WriteAccount(FJsonObject& Account, const FVRxAPIActorAccount& Record, bool bMapOlderNames)
	{
		if (Record.homePage.IsEmpty())
		{
			Account.RemoveField(TEXT("homePage"));
			Account.RemoveField(TEXT("homepage"));
		}
		else
		{
			// The lower-case spelling goes before the write, so that only "homePage" is left.
			Account.RemoveField(TEXT("homepage"));
			Account.SetStringField(TEXT("homePage"), Record.homePage);
		}
		RemoveIfEmpty(Account, TEXT("name"), Record.name.IsEmpty());
		if (!bMapOlderNames)
		{
			return;
		}
		// The older names win when they are set: with both homePage and accountServiceHomePage
		// filled, the latter is what gets sent. The older members are then removed whether or not
		// they held anything.
		if (!Record.accountServiceHomePage.IsEmpty())
		{
			Account.SetStringField(TEXT("homePage"), Record.accountServiceHomePage);
		}
		Account.RemoveField(TEXT("accountServiceHomePage"));
		if (!Record.accountName.IsEmpty())
		{
			Account.SetStringField(TEXT("name"), Record.accountName);
		}
		Account.RemoveField(TEXT("accountName"));
	}

	void PassActor(FJsonObject& Json, const FVRxAPIActor& Actor)
	{
		const TSharedPtr<FJsonObject> Object = Child(Json, TEXT("actor"));
		// An empty actor is left out altogether instead of being sent as an object without
		// content.
		if (Actor.IsEmpty() || !Object)
		{
			Json.RemoveField(TEXT("actor"));
			return;
		}
		if (Actor.account.IsEmpty())
		{
			Object->RemoveField(TEXT("account"));
		}
		else if (const TSharedPtr<FJsonObject> Account = Child(*Object, TEXT("account")))
		{
			WriteAccount(*Account, Actor.account, true);
		}
		RemoveIfEmpty(*Object, TEXT("mbox"), Actor.mbox.IsEmpty());
		RemoveIfEmpty(*Object, TEXT("name"), Actor.name.IsEmpty());
		RemoveIfEmpty(*Object, TEXT("objectType"), Actor.objectType.IsEmpty());
	}

	void PassVerb(FJsonObject& Json, const FVRxAPIVerb& Verb)
	{
		const TSharedPtr<FJsonObject> Object = Child(Json, TEXT("verb"));
		if ((Verb.id.IsEmpty() && Verb.display.IsEmpty()) || !Object)
		{
			Json.RemoveField(TEXT("verb"));
			return;
		}
		RemoveIfEmpty(*Object, TEXT("display"), Verb.display.IsEmpty());
		WriteId(*Object, Verb.id);
	}

	void PassResult(FJsonObject& Json, const FVRxAPIResult& Result)
	{
		const FVRxAPIResultScore& Score = Result.score;
		// A negative number means that a score part is not set, while 0 is a real score. The score
		// is dropped as a whole only if all four parts are negative.
		const bool bNoScore = Score.scaled < 0.0f && Score.raw < 0.0f && Score.min < 0.0f && Score.max < 0.0f;
		const TSharedPtr<FJsonObject> Object = Child(Json, TEXT("result"));
		if ((Result.response.IsEmpty() && Result.duration.IsEmpty() && bNoScore && Result.success < 0 && Result.completion < 0) || !Object)
		{
			Json.RemoveField(TEXT("result"));
			return;
		}
		RemoveIfEmpty(*Object, TEXT("duration"), Result.duration.IsEmpty());
		RemoveIfEmpty(*Object, TEXT("response"), Result.response.IsEmpty());
		WriteTriState(*Object, TEXT("success"), Result.success);
		WriteTriState(*Object, TEXT("completion"), Result.completion);
		if (bNoScore)
		{
			Object->RemoveField(TEXT("score"));
		}
		else if (const TSharedPtr<FJsonObject> ScoreObject = Child(*Object, TEXT("score")))
		{
			// Written as a negated comparison so that a NaN is removed as well; a plain test for
			// less than zero would keep it.
			RemoveIfEmpty(*ScoreObject, TEXT("max"), !(Score.max >= 0.0f));
			RemoveIfEmpty(*ScoreObject, TEXT("min"), !(Score.min >= 0.0f));
			RemoveIfEmpty(*ScoreObject, TEXT("raw"), !(Score.raw >= 0.0f));
			RemoveIfEmpty(*ScoreObject, TEXT("scaled"), !(Score.scaled >= 0.0f));
		}
	}

	void PassContext(FJsonObject& Json, const FVRxAPIContext& Context)
	{
		const FVRxAPIContextActivities& Lists = Context.contextActivities;
		const bool R = !Context.registration.IsEmpty();
		const bool G = !Lists.grouping.IsEmpty();
		const bool C = !Lists.category.IsEmpty();
		const bool P = !Lists.parent.IsEmpty();
		const TSharedPtr<FJsonObject> Object = Child(Json, TEXT("context"));
		// The context is worth sending if it has a registration or at least one activity list;
		// otherwise the whole member goes.
		if ((!R && !G && !C && !P) || !Object)
		{
			Json.RemoveField(TEXT("context"));
			return;
		}
		if (!G && !C && !P)
		{
			Object->RemoveField(TEXT("contextActivities"));
		}
		else if (const TSharedPtr<FJsonObject> Activities = Child(*Object, TEXT("contextActivities")))
		{
			if (!C)
			{
				Activities->RemoveField(TEXT("category"));
			}
			else
			{
				// Categories have a definition that needs its own pruning, so they are not handled
				// by WriteGroupingItems as the other two lists are.
				const TArray<TSharedPtr<FJsonObject>> Objects = Items(*Activities, TEXT("category"));
				for (int32 Index = 0; Index < Lists.category.Num() && Index < Objects.Num(); ++Index)
				{
					const FVRxAPIContextActivitiesCategoryItem& Record = Lists.category[Index];
					const TSharedPtr<FJsonObject>& Item = Objects[Index];
					if (!Item)
					{
						continue;
					}
					WriteId(*Item, Record.id);
					RemoveIfEmpty(*Item, TEXT("objectType"), Record.objectType.IsEmpty());
					const FVRxAPIContextActivitiesCategoryItemDefinition& Definition = Record.definition;
					if (Definition.name.IsEmpty() && Definition.description.IsEmpty() && Definition.type.IsEmpty())
					{
						Item->RemoveField(TEXT("definition"));
					}
					else if (const TSharedPtr<FJsonObject> DefinitionObject = Child(*Item, TEXT("definition")))
					{
						RemoveIfEmpty(*DefinitionObject, TEXT("description"), Definition.description.IsEmpty());
						RemoveIfEmpty(*DefinitionObject, TEXT("name"), Definition.name.IsEmpty());
						RemoveIfEmpty(*DefinitionObject, TEXT("type"), Definition.type.IsEmpty());
					}
				}
			}
			WriteGroupingItems(*Activities, TEXT("grouping"), Lists.grouping);
			WriteGroupingItems(*Activities, TEXT("parent"), Lists.parent);
		}
		RemoveIfEmpty(*Object, TEXT("registration"), !R);
	}

	void PassAuthority(FJsonObject& Json, const FVRxAPIAuthority& Authority)
	{
		const TSharedPtr<FJsonObject> Object = Child(Json, TEXT("authority"));
		if ((Authority.objectType.IsEmpty() && Authority.name.IsEmpty() && Authority.account.IsEmpty()) || !Object)
		{
			Json.RemoveField(TEXT("authority"));
			return;
		}
		if (Authority.account.IsEmpty())
		{
			Object->RemoveField(TEXT("account"));
		}
		else if (const TSharedPtr<FJsonObject> Account = Child(*Object, TEXT("account")))
		{
			// Authority accounts do not map the older names, so only homePage and name are
			// treated.
			WriteAccount(*Account, Authority.account, false);
		}
		RemoveIfEmpty(*Object, TEXT("name"), Authority.name.IsEmpty());
		RemoveIfEmpty(*Object, TEXT("objectType"), Authority.objectType.IsEmpty());
	}

	void PassObject(FJsonObject& Json, const FVRxAPIObject& Record)
	{
		const FVRxAPIObjectDefinition& Definition = Record.definition;
		const TSharedPtr<FJsonObject> Object = Child(Json, TEXT("object"));
		// Stays in the statement if any one of id, object type or definition is set.
		if ((Record.id.IsEmpty() && Record.objectType.IsEmpty() && Definition.IsEmpty()) || !Object)
		{
			Json.RemoveField(TEXT("object"));
			return;
		}
		WriteId(*Object, Record.id);
		RemoveIfEmpty(*Object, TEXT("objectType"), Record.objectType.IsEmpty());
		const TSharedPtr<FJsonObject> DefinitionObject = Child(*Object, TEXT("definition"));
		if (Definition.IsEmpty() || !DefinitionObject)
		{
			Object->RemoveField(TEXT("definition"));
			return;
		}
		RemoveIfEmpty(*DefinitionObject, TEXT("description"), Definition.description.IsEmpty());
		RemoveIfEmpty(*DefinitionObject, TEXT("name"), Definition.name.IsEmpty());
		RemoveIfEmpty(*DefinitionObject, TEXT("type"), Definition.type.IsEmpty());
		RemoveIfEmpty(*DefinitionObject, TEXT("correctResponsesPattern"), Definition.correctResponsesPattern.IsEmpty());
		RemoveIfEmpty(*DefinitionObject, TEXT("interactionType"), Definition.interactionType.IsEmpty());
		RemoveIfEmpty(*DefinitionObject, TEXT("extensions"), Definition.extensions.IsEmpty());
		if (Definition.choices.IsEmpty())
		{
			DefinitionObject->RemoveField(TEXT("choices"));
			// Choices are handled last, and this return ends the function. A step for another
			// definition member has to come before this block, or it is skipped for definitions
			// without choices.
			return;
		}
		const TArray<TSharedPtr<FJsonObject>> Choices = Items(*DefinitionObject, TEXT("choices"));
		for (int32 Index = 0; Index < Definition.choices.Num() && Index < Choices.Num(); ++Index)
		{
			if (const TSharedPtr<FJsonObject>& Choice = Choices[Index])
			{
				WriteId(*Choice, Definition.choices[Index].id);
				RemoveIfEmpty(*Choice, TEXT("description"), Definition.choices[Index].description.IsEmpty());
				RemoveIfEmpty(*Choice, TEXT("name"), Definition.choices[Index].name.IsEmpty());
			}
		}
	}

	bool IsLoopbackHost(const FString& Host)
	{
		return Host.Equals(TEXT("localhost"), ESearchCase::IgnoreCase) || Host.StartsWith(TEXT("127.")) || Host == TEXT("[::1]");
	}
}

FVornicxAPI& FVornicxAPI::Get()
{
	// Function-local statics are created once, safely against concurrent first calls.
	static FVornicxAPI Instance;
	return Instance;
}

// Makes the address end in "statements". An address ending in "xapi" or "xapi/" ends in
// "xapi/statements" afterwards. The check ignores case, and an address that already has the ending
// is returned unchanged, with or without a final slash.
FString FVornicxAPI::NormaliseEndpoint(const FString& InEndpoint)
{
	const FString Lower = InEndpoint.ToLower();
	if (Lower.EndsWith(TEXT("statements")) || Lower.EndsWith(TEXT("statements/")))
	{
		return InEndpoint;
	}
	return InEndpoint + (InEndpoint.EndsWith(TEXT("/")) ? TEXT("statements") : TEXT("/statements"));
}

// Accepts https with anything after the scheme, and http only for a loopback host. The first colon
// must start "://", so text without a scheme is refused.
bool FVornicxAPI::IsAcceptedEndpoint(const FString& Url)
{
	int32 SchemeEnd = INDEX_NONE;
	if (!Url.FindChar(TEXT(':'), SchemeEnd) || Url.Mid(SchemeEnd, 3) != TEXT("://"))
	{
		return false;
	}
	const FString Scheme = Url.Left(SchemeEnd).ToLower();
	if (Scheme == TEXT("https"))
	{
		return Url.Len() > SchemeEnd + 3;
	}
	if (Scheme != TEXT("http"))
	{
		return false;
	}
	FString Authority = Url.Mid(SchemeEnd + 3);
	int32 End = INDEX_NONE;
	// The authority ends at whichever of these characters comes first, so the smallest position is
	// kept. Taking the first match in list order would be wrong for a query that contains a slash.
	for (const TCHAR Stop : {TEXT('/'), TEXT('?'), TEXT('#')})
	{
		int32 At = INDEX_NONE;
		if (Authority.FindChar(Stop, At) && (End == INDEX_NONE || At < End))
		{
			End = At;
		}
	}
	if (End != INDEX_NONE)
	{
		Authority.LeftInline(End);
	}
	// User information would let "http://127.0.0.1@elsewhere" pass for loopback.
	if (Authority.Contains(TEXT("@")))
	{
		return false;
	}
	FString Host = Authority;
	if (Host.StartsWith(TEXT("[")))
	{
		int32 Close = INDEX_NONE;
		// Keeps the brackets, because IsLoopbackHost compares with them, and drops a port behind
		// them. Without a closing bracket the host is empty and therefore refused.
		Host = Host.FindChar(TEXT(']'), Close) ? Host.Left(Close + 1) : FString();
	}
	else
	{
		int32 Colon = INDEX_NONE;
		if (Host.FindChar(TEXT(':'), Colon))
		{
			// Cuts off the port, so localhost:8080 is compared as localhost.
			Host.LeftInline(Colon);
		}
	}
	return IsLoopbackHost(Host);
}

bool FVornicxAPI::InitxAPIData(const FString& InEndpoint, const FString& InAuthorization)
{
	if (!IsAcceptedEndpoint(InEndpoint))
	{
		// The address may carry credentials, so it is not logged.
		UE_LOG(LogVornicxAPI, Warning, TEXT("Learning record store refused: only https, or http on the loopback address"));
		// A refused endpoint also ends a session that was running, so later requests do not go to
		// the previous store.
		ShutDownxAPI();
		return false;
	}
	Endpoint = NormaliseEndpoint(InEndpoint);
	Authorization = InAuthorization;
	bInitialized = true;
	return true;
}

bool FVornicxAPI::InitxAPIData(const FString& InEndpoint, const FString& InAuthorization, const FString& ActorJson, const FString& InRegistration,
	const FString& ContextJson)
{
	// Nothing of the new launch is taken over unless the endpoint was accepted.
	if (!InitxAPIData(InEndpoint, InAuthorization))
	{
		return false;
	}
	Registration = InRegistration;
	SetActorData(ActorJson);
	// Read into a fresh record, as the actor is: a previous session's activities never mix into this
	// launch's context.
	FVRxAPIContext Read;
	if (FJsonObjectConverter::JsonObjectStringToUStruct(ContextJson, FVRxAPIContext::StaticStruct(), &Read))
	{
		Context = MoveTemp(Read);
	}
	// The registration passed in replaces any that the context JSON brought along, so the context
	// and the member agree.
	Context.registration = Registration;
	// The organization belongs to a single launch, so SendLaunch leaves it out until it is set
	// again.
	bWriteOrganizationID = false;
	OrganizationID = -1;
	return true;
}

void FVornicxAPI::SetActorData(const FString& ActorJson)
{
	FVRxAPIActor Read;
	// JSON that cannot be read leaves the current actor in place.
	if (FJsonObjectConverter::JsonObjectStringToUStruct(ActorJson, FVRxAPIActor::StaticStruct(), &Read))
	{
		Actor = MoveTemp(Read);
	}
}

void FVornicxAPI::ShutDownxAPI()
{
	// Without a session there is nothing to clear, so repeated calls do no harm.
	if (!bInitialized)
	{
		return;
	}
	bInitialized = false;
	Actor = FVRxAPIActor();
	Authorization.Empty();
	Endpoint.Empty();
	Context = FVRxAPIContext();
	Registration.Empty();
}

FString FVornicxAPI::StatementToGenericJson(const FVRxAPIStatement& Statement)
{
	FString Text;
	// Unset fields are still in this text, as empty strings, empty lists or negative numbers.
	// ValidateStatement takes them out.
	FJsonObjectConverter::UStructToJsonObjectString(FVRxAPIStatement::StaticStruct(), &Statement, Text, 0, 0, 0, nullptr, false);
	return Text;
}

// GenericJson has to come from the same Statement: list items are matched by index, and the record
// decides which members stay.
TSharedRef<FJsonObject> FVornicxAPI::ValidateStatement(const FVRxAPIStatement& Statement, const FString& GenericJson)
{
	TSharedPtr<FJsonObject> Parsed;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(GenericJson);
	if (!FJsonSerializer::Deserialize(Reader, Parsed) || !Parsed.IsValid())
	{
		// Unreadable text gives an empty object, so the steps below still work; of the record,
		// only its id is then written.
		Parsed = MakeShared<FJsonObject>();
	}
	FJsonObject& Json = *Parsed;
	WriteId(Json, Statement.id);
	PassActor(Json, Statement.actor);
	PassVerb(Json, Statement.verb);
	PassResult(Json, Statement.result);
	PassContext(Json, Statement.context);
	RemoveIfEmpty(Json, TEXT("timestamp"), Statement.timestamp.IsEmpty());
	RemoveIfEmpty(Json, TEXT("stored"), Statement.stored.IsEmpty());
	RemoveIfEmpty(Json, TEXT("version"), Statement.version.IsEmpty());
	PassAuthority(Json, Statement.authority);
	PassObject(Json, Statement.object);
	return Parsed.ToSharedRef();
}

// True means that the request was handed over, not that the store accepted it; bStored on the
// command tells that once OnComplete is called. Returns false before a successful InitxAPIData or
// without a command.
bool FVornicxAPI::RequestxAPI(const TSharedPtr<FxAPICommand>& Command)
{
	if (!bInitialized || !Command.IsValid())
	{
		return false;
	}
	// The session's actor and registration replace what the caller put into the command. This has
	// to happen before the conversion, or the body would carry the old values.
	Command->Statement.actor = Actor;
	Command->Statement.context.registration = Registration;
	const TSharedRef<FJsonObject> Body = ValidateStatement(Command->Statement, StatementToGenericJson(Command->Statement));
	FVornicRestAPI::JSONToString(Body, LastRequestBody, true);

	TMap<FString, FString> Headers;
	Headers.Add(TEXT("Authorization"), Authorization);
	// The xAPI standard requires this version header on requests to a store.
	Headers.Add(TEXT("X-Experience-API-Version"), TEXT("1.0.0"));
	// The pending request keeps the command alive until its answer has been handled.
	const FVornicRestResponseDelegate Answer = FVornicRestResponseDelegate::CreateLambda([Command](TSharedPtr<FJsonObject> Response) {
		OnxAPISent(Response, Command);
	});
	FVornicRestAPI::Get().RequestRestAPI(Endpoint, Answer, RequestVerb::POST, Body, Headers, true);
	return true;
}

void FVornicxAPI::OnxAPISent(TSharedPtr<FJsonObject> Answer, TSharedPtr<FxAPICommand> Command)
{
	// The web client answers a refusal or a failed connection with a record flagged
	// "internal_failure"; anything else is the store's own answer.
	bool bFailed = false;
	double Code = 0.0;
	if (Answer.IsValid())
	{
		Answer->TryGetBoolField(TEXT("internal_failure"), bFailed);
		Answer->TryGetNumberField(TEXT("response_code"), Code);
	}
	// A missing answer counts as a failure, too, and then leaves the code at 0.
	Command->bStored = Answer.IsValid() && !bFailed;
	// The code is 0 for a stored statement as well, so success has to be read from bStored.
	Command->ResponseCode = Command->bStored ? 0 : int32(Code);
	if (!Command->bStored)
	{
		UE_LOG(LogVornicxAPI, Warning, TEXT("The learning record store did not take a statement (HTTP %d)"), Command->ResponseCode);
	}
	// Runs last, so the delegate finds both result fields already set. It runs after failures too.
	Command->OnComplete.ExecuteIfBound();
}

// Sends the statement that an activity was launched. It returns silently if the endpoint,
// authorization, actor or main activity id is missing, and the result of the request is not
// reported to the caller.
void FVornicxAPI::SendLaunch(const FString& ActivityName)
{
	if (Endpoint.IsEmpty() || Authorization.IsEmpty() || Actor.IsEmpty() || MainActivityGUID.IsEmpty())
	{
		return;
	}
	const FString Base = ActivityIRIBase();
	const TSharedPtr<FxAPICommand> Command = MakeShared<FxAPICommand>();
	FVRxAPIStatement& Statement = Command->Statement;
	Statement.verb.id = LaunchedVerb;
	Statement.verb.display.Add(TEXT("en-US"), TEXT("launched"));
	Statement.object.id = Base + MainActivityGUID;
	Statement.object.objectType = TEXT("Activity");
	Statement.object.definition.name.Add(TEXT("en-US"), ActivityName);
	// xAPI wants extension keys to be IRIs, so the names are put behind the activity base.
	Statement.object.definition.extensions.Add(Base + TEXT("attempt_id"), AttemptGUID);
	if (bWriteOrganizationID)
	{
		Statement.object.definition.extensions.Add(Base + TEXT("organization_id"), FString::Printf(TEXT("%d"), OrganizationID));
	}
	RequestxAPI(Command);
}

// Turns seconds into an ISO 8601 duration. Both limits belong to the smaller form: 60 gives PT60S,
// 61 gives PT1M1S, 3600 gives PT60M0S and 3661 gives PT1H1M1S. Negative input gives PT0S.
FString FVornicxAPI::ConvertToIsoTime(int64 Seconds)
{
	const int64 Value = Seconds < 0 ? 0 : Seconds;
	if (Value < 61)
	{
		return FString::Printf(TEXT("PT%lldS"), (long long)Value);
	}
	if (Value <= 3600)
	{
		return FString::Printf(TEXT("PT%lldM%lldS"), (long long)(Value / 60), (long long)(Value % 60));
	}
	return FString::Printf(TEXT("PT%lldH%lldM%lldS"), (long long)(Value / 3600), (long long)((Value % 3600) / 60), (long long)(Value % 60));
}

// The result ends in a slash whether it comes from the game configuration or from the default, so
// callers can append a name directly.
FString FVornicxAPI::ActivityIRIBase()
{
	FString Base;
	if (!GConfig || !GConfig->GetString(TEXT("xAPI"), TEXT("ActivityIRIBase"), Base, GGameIni) || Base.IsEmpty())
	{
		Base = TEXT("https://learning.vornic.app/activities/");
	}
	return Base.EndsWith(TEXT("/")) ? Base : Base + TEXT("/");
}

FString FVornicxAPI::ToActivitySegment(const FString& Text)
{
	// Unreserved characters, sub-delimiters, ":" and "@" stay, as do characters beyond ASCII (an
	// IRI allows them); "%" itself and everything else is written as %XX of its UTF-8 bytes.
	static const char* const Allowed = "-._~!$&'()*+,;=:@";
	// Lower case makes titles that differ only in case give the same segment. "Unit 1/A" becomes
	// "unit-1%2Fa": the space turns into a hyphen and the slash is escaped.
	const FString Lower = Text.ToLower();
	FString Result;
	for (const TCHAR Char : Lower)
	{
		if (Char == TEXT(' ') || Char == TEXT('\t') || Char == TEXT('\n') || Char == TEXT('\r'))
		{
			Result.AppendChar(TEXT('-'));
			continue;
		}
		// Zero is excluded because Strchr would find the terminator of the list, and values from
		// 0x80 up because they do not fit the narrowing to char.
		const bool bUnreserved = (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('A') && Char <= TEXT('Z'))
			|| (Char >= TEXT('0') && Char <= TEXT('9')) || (Char > 0 && Char < 0x80 && FCStringAnsi::Strchr(Allowed, char(Char)) != nullptr);
		// The values from 0x80 to 0x9F are neither kept nor ASCII, so they reach the last branch:
		// 0x85 is written as %C2%85.
		if (bUnreserved || Char >= 0xA0)
		{
			Result.AppendChar(Char);
		}
		else if (Char < 0x80)
		{
			Result += FString::Printf(TEXT("%%%02X"), unsigned(Char));
		}
		else
		{
			// C1 control characters: their two UTF-8 bytes.
			Result += FString::Printf(TEXT("%%%02X%%%02X"), unsigned(0xC0 | (Char >> 6)), unsigned(0x80 | (Char & 0x3F)));
		}
	}
	return Result;
}

// For a logged-in user only the active organization counts; without one the result is empty, with
// no fallback to the publisher.
TOptional<int32> FVornicxAPI::FindOrganization(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	if (IsValid(Login) && Login->IsLoggedIn())
	{
		const TOptional<FDataOrganizationInfo> Organization = Login->GetActiveDataOrganization();
		return Organization ? TOptional<int32>(Organization->OrgCode) : TOptional<int32>();
	}
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Registry = State ? State->GetVornicData() : nullptr;
	// Nobody is logged in here, so the publisher of the loaded data stands for the organization,
	// and -1 means that there is none.
	const int32 Publisher = Registry ? Registry->GetPublisherID() : -1;
	return Publisher != -1 ? TOptional<int32>(Publisher) : TOptional<int32>();
}

// Adds the attempt and, if one is found, the organization to a definition. The organization is
// looked up from the world at the time of the call, whereas SendLaunch uses the stored
// OrganizationID.
void FVornicxAPI::AddAttemptAndOrganization(const UObject* WorldContext, FVRxAPIObjectDefinition& Definition)
{
	const FString Base = ActivityIRIBase();
	Definition.extensions.Add(Base + TEXT("attempt_id"), Get().GetAttemptGUID());
	if (const TOptional<int32> Organization = FindOrganization(WorldContext))
	{
		Definition.extensions.Add(Base + TEXT("organization_id"), FString::Printf(TEXT("%d"), *Organization));
	}
}
