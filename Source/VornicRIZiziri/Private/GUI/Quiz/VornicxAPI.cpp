#include "GUI/Quiz/VornicxAPI.h"

#include "Dom/JsonObject.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicxAPI, Log, All);

namespace
{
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

	TSharedPtr<FJsonObject> StatementContext = ParseObject(Context);
	if (!StatementContext)
	{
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
		Extensions->SetNumberField(TEXT("organization_id"), OrganisationNumber);
	}
	StatementContext->SetObjectField(TEXT("extensions"), Extensions);
	Statement->SetObjectField(TEXT("context"), StatementContext);

	FString Body;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Body);
	FJsonSerializer::Serialize(Statement, Writer);
	LastStatement = Body;
	if (Endpoint.IsEmpty())
	{
		return;
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("POST"));
	Request->SetURL(Endpoint);
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetHeader(TEXT("X-Experience-API-Version"), TEXT("1.0.3"));
	if (!Auth.IsEmpty())
	{
		Request->SetHeader(TEXT("Authorization"), Auth);
	}
	Request->SetContentAsString(Body);
	// One line when the store refuses or cannot be reached; the address and key are not logged.
	Request->OnProcessRequestComplete().BindLambda([](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		const int32 Code = Response ? Response->GetResponseCode() : 0;
		if (!bConnected || Code < 200 || Code >= 300)
		{
			UE_LOG(LogVornicxAPI, Warning, TEXT("The learning record store did not take the launch statement (code %d)"), Code);
		}
	});
	if (!Request->ProcessRequest())
	{
		UE_LOG(LogVornicxAPI, Warning, TEXT("The launch statement could not be sent"));
	}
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
