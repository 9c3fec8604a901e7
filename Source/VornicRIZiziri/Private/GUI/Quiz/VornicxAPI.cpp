/*
 * Builds learning statements as JSON and posts them to a learning record store. InitxAPIData puts
 * the endpoint, key, actor, registration and context into one shared instance, from which
 * SendLaunch and RequestxAPI complete their statements. Both send through PostStatement, which
 * reports the outcome by callback. FVRxAPIStatement::ToJson writes just the fields that were set.
 * ShutDownxAPI clears the data of the session but keeps the endpoint and key.
 */
#include "GUI/Quiz/VornicxAPI.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HttpModule.h"
#include "Misc/ConfigCacheIni.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicxAPI, Log, All);

namespace
{
	// Returns null for empty or malformed text, so callers test the pointer and leave the field
	// out instead of writing an empty object.
	TSharedPtr<FJsonObject> ParseObject(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		if (Text.IsEmpty())
		{
			return Object;
		}
		const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(Text);
		if (!FJsonSerializer::Deserialize(Reader, Object))
		{
			Object.Reset();
		}
		return Object;
	}
}

FVornicxAPI& FVornicxAPI::Get()
{
	static FVornicxAPI Instance;
	return Instance;
}

// "base", "base/" and "base/statements" all give "base/statements", so the setting may be written
// in any of these forms.
FString FVornicxAPI::NormaliseEndpoint(const FString& InEndpoint)
{
	FString Result = InEndpoint;
	if (Result.EndsWith(TEXT("/statements")))
	{
		return Result;
	}
	if (!Result.EndsWith(TEXT("/")))
	{
		Result += TEXT("/");
	}
	return Result + TEXT("statements");
}

void FVornicxAPI::InitxAPIData(FString InEndpoint, FString InAuth)
{
	Endpoint = NormaliseEndpoint(InEndpoint);
	Auth = MoveTemp(InAuth);
}

void FVornicxAPI::InitxAPIData(FString InEndpoint, FString InAuth, FString Actor, FString InRegistration, FString InContext)
{
	InitxAPIData(MoveTemp(InEndpoint), MoveTemp(InAuth));
	ActorData = MoveTemp(Actor);
	Registration = MoveTemp(InRegistration);
	Context = MoveTemp(InContext);
	OrganisationNumber = -1;
}

void FVornicxAPI::SendLaunch(FString ActivityName)
{
	const TSharedRef<FJsonObject> Statement = MakeShared<FJsonObject>();
	if (const TSharedPtr<FJsonObject> Actor = ParseObject(ActorData))
	{
		Statement->SetObjectField(TEXT("actor"), Actor);
	}
	const TSharedRef<FJsonObject> Verb = MakeShared<FJsonObject>();
	Verb->SetStringField(TEXT("id"), TEXT("http://adlnet.gov/expapi/verbs/launched"));
	const TSharedRef<FJsonObject> Display = MakeShared<FJsonObject>();
	Display->SetStringField(TEXT("en-US"), TEXT("launched"));
	Verb->SetObjectField(TEXT("display"), Display);
	Statement->SetObjectField(TEXT("verb"), Verb);

	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetStringField(TEXT("id"), MainActivityGuid);
	const TSharedRef<FJsonObject> Definition = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Name = MakeShared<FJsonObject>();
	Name->SetStringField(TEXT("en-US"), ActivityName);
	Definition->SetObjectField(TEXT("name"), Name);
	Object->SetObjectField(TEXT("definition"), Definition);
	Statement->SetObjectField(TEXT("object"), Object);

	// The context given at the start is the base, and the fields below are set on top.
	// SetStringField replaces a field of the same name, so the stored registration wins over one
	// inside the context.
	TSharedPtr<FJsonObject> StatementContext = ParseObject(Context);
	if (!StatementContext)
	{
		// An empty or unreadable context still yields an object, so the attempt id is sent in
		// either case.
		StatementContext = MakeShared<FJsonObject>();
	}
	if (!Registration.IsEmpty())
	{
		StatementContext->SetStringField(TEXT("registration"), Registration);
	}
	const TSharedRef<FJsonObject> Extensions = MakeShared<FJsonObject>();
	Extensions->SetStringField(TEXT("attempt_id"), AttemptGuid);
	if (bHasOrganisation)
	{
		// The organization is written only when the flag says there is one, so the placeholder -1
		// does not have to be recognised by the store.
		Extensions->SetNumberField(TEXT("organization_id"), OrganisationNumber);
	}
	StatementContext->SetObjectField(TEXT("extensions"), Extensions);
	Statement->SetObjectField(TEXT("context"), StatementContext);

	LastStatement = PostStatement(Statement, TEXT("1.0.3"), [](bool bTaken, TSharedPtr<FJsonObject>) {
		if (!bTaken)
		{
			UE_LOG(LogVornicxAPI, Warning, TEXT("The learning record store did not take the launch statement"));
		}
	});
}

// Returns the JSON body whether or not it was sent, and the callers keep it as their last
// statement. Without an endpoint it returns early: no request is made and Done is not called.
FString FVornicxAPI::PostStatement(const TSharedRef<FJsonObject>& Statement, const TCHAR* Version, TFunction<void(bool, TSharedPtr<FJsonObject>)> Done)
{
	FString Body;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Body);
	FJsonSerializer::Serialize(Statement, Writer);
	if (Endpoint.IsEmpty())
	{
		return Body;
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("POST"));
	Request->SetURL(Endpoint);
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetHeader(TEXT("X-Experience-API-Version"), Version);
	if (!Auth.IsEmpty())
	{
		Request->SetHeader(TEXT("Authorization"), Auth);
	}
	Request->SetContentAsString(Body);
	// The address and key are not logged. A request that cannot start still completes here.
	Request->OnProcessRequestComplete().BindLambda([Done = MoveTemp(Done)](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		// There is no response object when the connection failed, and the code is then 0.
		const int32 Code = Response ? Response->GetResponseCode() : 0;
		const bool bTaken = bConnected && Code >= 200 && Code < 300;
		if (!bTaken)
		{
			UE_LOG(LogVornicxAPI, Warning, TEXT("Statement answered with code %d"), Code);
		}
		// bTaken implies a code from 200 to 299 and so a response object, which is why Response
		// can be used here. A taken statement with an empty or non-object body still passes null,
		// so Done must check the object.
		Done(bTaken, bTaken ? ParseObject(Response->GetContentAsString()) : nullptr);
	});
	Request->ProcessRequest();
	return Body;
}

void FVornicxAPI::ShutDownxAPI()
{
	ActorData.Empty();
	Context.Empty();
	MainActivityGuid.Empty();
	AttemptGuid.Empty();
	Registration.Empty();
	bHasOrganisation = false;
	OrganisationNumber = -1;
}

// Statements of the graph's reports ---------------------------------------------------------------

namespace
{
	void SetText(FJsonObject& Object, const TCHAR* Key, const FString& Value)
	{
		if (!Value.IsEmpty())
		{
			Object.SetStringField(Key, Value);
		}
	}

	void SetMap(FJsonObject& Object, const TCHAR* Key, const TMap<FString, FString>& Map)
	{
		if (Map.IsEmpty())
		{
			return;
		}
		const TSharedRef<FJsonObject> Entries = MakeShared<FJsonObject>();
		for (const TPair<FString, FString>& Entry : Map)
		{
			Entries->SetStringField(Entry.Key, Entry.Value);
		}
		Object.SetObjectField(Key, Entries);
	}

	// -1 marks a number that was not set. A score of 0 is a real value and is written.
	void SetNumber(FJsonObject& Object, const TCHAR* Key, float Value)
	{
		if (Value != -1.0f)
		{
			Object.SetNumberField(Key, Value);
		}
	}

	// Drops a child without fields, so no empty "result" or "score" appears. The test is made at
	// the time of the call, so the child must be filled before it is handed over.
	void SetObjectIfAny(FJsonObject& Object, const TCHAR* Key, const TSharedRef<FJsonObject>& Child)
	{
		if (Child->Values.Num() > 0)
		{
			Object.SetObjectField(Key, Child);
		}
	}
}

// Builds from the inside out, since SetObjectIfAny looks at what a child holds at that moment.
// Score goes into result before result goes into the statement.
TSharedRef<FJsonObject> FVRxAPIStatement::ToJson() const
{
	const TSharedRef<FJsonObject> Json = MakeShared<FJsonObject>();
	SetText(*Json, TEXT("id"), id);
	// The actor is kept as JSON text and parsed here, so it goes in as an object and not as a
	// quoted string. Text that can't be parsed leaves the field out.
	if (const TSharedPtr<FJsonObject> Actor = ParseObject(actor))
	{
		Json->SetObjectField(TEXT("actor"), Actor);
	}
	const TSharedRef<FJsonObject> Verb = MakeShared<FJsonObject>();
	SetText(*Verb, TEXT("id"), verb.id);
	SetMap(*Verb, TEXT("display"), verb.display);
	SetObjectIfAny(*Json, TEXT("verb"), Verb);

	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	SetText(*Object, TEXT("id"), object.id);
	SetText(*Object, TEXT("objectType"), object.objectType);
	const TSharedRef<FJsonObject> Definition = MakeShared<FJsonObject>();
	SetMap(*Definition, TEXT("name"), object.definition.name);
	SetMap(*Definition, TEXT("description"), object.definition.description);
	SetMap(*Definition, TEXT("extensions"), object.definition.extensions);
	SetObjectIfAny(*Object, TEXT("definition"), Definition);
	SetObjectIfAny(*Json, TEXT("object"), Object);

	const TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
	const TSharedRef<FJsonObject> Score = MakeShared<FJsonObject>();
	SetNumber(*Score, TEXT("scaled"), result.score.scaled);
	SetNumber(*Score, TEXT("raw"), result.score.raw);
	SetNumber(*Score, TEXT("min"), result.score.min);
	SetNumber(*Score, TEXT("max"), result.score.max);
	SetObjectIfAny(*Result, TEXT("score"), Score);
	// Success and completion have three states: -1 is unset and left out, 0 is false, and other
	// values are true.
	if (result.success != -1)
	{
		Result->SetBoolField(TEXT("success"), result.success != 0);
	}
	if (result.completion != -1)
	{
		Result->SetBoolField(TEXT("completion"), result.completion != 0);
	}
	SetText(*Result, TEXT("response"), result.response);
	SetText(*Result, TEXT("duration"), result.duration);
	SetObjectIfAny(*Json, TEXT("result"), Result);

	const TSharedRef<FJsonObject> Context = MakeShared<FJsonObject>();
	SetText(*Context, TEXT("registration"), context.registration);
	if (!context.contextActivities.parent.IsEmpty())
	{
		TArray<TSharedPtr<FJsonValue>> Parents;
		for (const FVRxAPIContextActivitiesGroupingItem& Item : context.contextActivities.parent)
		{
			const TSharedRef<FJsonObject> Parent = MakeShared<FJsonObject>();
			SetText(*Parent, TEXT("id"), Item.id);
			SetText(*Parent, TEXT("objectType"), Item.objectType);
			Parents.Add(MakeShared<FJsonValueObject>(Parent));
		}
		const TSharedRef<FJsonObject> Activities = MakeShared<FJsonObject>();
		Activities->SetArrayField(TEXT("parent"), Parents);
		Context->SetObjectField(TEXT("contextActivities"), Activities);
	}
	SetObjectIfAny(*Json, TEXT("context"), Context);
	SetText(*Json, TEXT("timestamp"), timestamp);
	SetText(*Json, TEXT("stored"), stored);
	SetText(*Json, TEXT("authority"), authority);
	SetText(*Json, TEXT("version"), version);
	return Json;
}

// The limits are inclusive: 60 gives "PT60S" and 61 gives "PT1M1S"; 3600 gives "PT60M0S" and 3661
// gives "PT1H1M1S".
FString FVornicxAPI::ConvertToIsoTime(int32 Seconds)
{
	if (Seconds < 61)
	{
		return FString::Printf(TEXT("PT%dS"), Seconds);
	}
	if (Seconds < 3601)
	{
		return FString::Printf(TEXT("PT%dM%dS"), Seconds / 60, Seconds % 60);
	}
	return FString::Printf(TEXT("PT%dH%dM%dS"), Seconds / 3600, (Seconds % 3600) / 60, Seconds % 60);
}

FString FVornicxAPI::ActivityIriBase()
{
	FString Base;
	// The game ini may override the base. A missing or empty entry falls back to the default, and
	// the result ends in a slash either way, so callers can append an id directly.
	if (!GConfig || !GConfig->GetString(TEXT("xAPI"), TEXT("ActivityIriBase"), Base, GGameIni) || Base.IsEmpty())
	{
		Base = TEXT("https://learning.vornic.app/activities/");
	}
	return Base.EndsWith(TEXT("/")) ? Base : Base + TEXT("/");
}

void FVornicxAPI::RequestxAPI(const TSharedRef<FxAPICommand>& Command)
{
	// Works on a copy: actor and registration of the session overwrite what the caller put there,
	// while the command's own statement stays as it was.
	FVRxAPIStatement Statement = Command->Statement;
	Statement.actor = ActorData;
	Statement.context.registration = Registration;
	// The callback holds the command, so it lives until the answer arrives even if the caller lets
	// go of it. At most one of its two handlers is called, and either may be left unset.
	LastRequestBody = PostStatement(Statement.ToJson(), TEXT("1.0.0"), [Command](bool bTaken, TSharedPtr<FJsonObject> Answer) {
		if (bTaken && Command->OnResponse)
		{
			Command->OnResponse(Answer);
		}
		else if (!bTaken && Command->OnFailure)
		{
			Command->OnFailure();
		}
	});
}
