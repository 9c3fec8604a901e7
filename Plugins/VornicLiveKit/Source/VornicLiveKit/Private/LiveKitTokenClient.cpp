/*
 * Fetches the token and signalling address needed to join a voice room. RequestToken cleans its
 * inputs, posts them as JSON to the service's /api/token path and returns at once; ReadAnswer
 * later turns the HTTP reply into an FResult, and Finish hands that to the caller on the game
 * thread. A failure takes the same way back, as a result carrying an error text, so the caller has
 * one place to handle both.
 */
#include "LiveKitTokenClient.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Dom/JsonObject.h"
#include "HAL/GameThread.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/LimitSetting.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

namespace LiveKitTokenClientLocal
{
	// RequestToken calls Get() for each request instead of keeping a copy of the value.
	const TLimitSetting<float> TokenTimeoutSeconds(TEXT("/Script/VornicLiveKit.Voice"), TEXT("TokenTimeoutSeconds"), FLiveKitTokenClient::TimeoutSeconds,
		0.1f, 3600.0f);

	// On the game thread the callback runs before Finish returns, so a caller of RequestToken must
	// have its own state ready before the call.
	void Finish(const FLiveKitTokenClient::FOnDone& OnDone, const FLiveKitTokenClient::FResult& Result)
	{
		if (!OnDone.IsBound())
		{
			return;
		}
		if (IsInGameThread())
		{
			OnDone.Execute(Result);
			return;
		}
		// The delegate and the result are captured by value, since the caller's copies may be gone
		// when the task runs.
		AsyncTask(ENamedThreads::GameThread, [OnDone, Result] { OnDone.ExecuteIfBound(Result); });
	}

	// Sets the error alone; the other fields keep the defaults of FResult.
	FLiveKitTokenClient::FResult Failure(const FString& Error)
	{
		FLiveKitTokenClient::FResult Result;
		Result.Error = Error;
		return Result;
	}

	FLiveKitTokenClient::FResult ReadAnswer(FHttpResponsePtr Response, const FCappedResponseBody& Received, bool bConnected, const FString& ServiceUrl)
	{
		if (!bConnected || !Response.IsValid())
		{
			return Failure(FString::Printf(TEXT("the voice service at %s could not be reached"), *ServiceUrl));
		}
		TSharedPtr<FJsonObject> Answer;
		// Parsed before the status is looked at, because a refusal may carry its reason in the
		// same JSON form.
		const bool bParsed = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Received.GetText()), Answer) && Answer.IsValid();
		const int32 Status = Response->GetResponseCode();
		if (Status != 200)
		{
			// The service's own "error" text wins. Without one the status is shown: a 503 reads
			// "the voice service refused the join (503)".
			FString Error;
			if (bParsed && Answer->TryGetStringField(TEXT("error"), Error) && !Error.IsEmpty())
			{
				return Failure(Error);
			}
			return Failure(FString::Printf(TEXT("the voice service refused the join (%d)"), Status));
		}
		if (!bParsed)
		{
			return Failure(TEXT("the voice service answered with something that is not a token"));
		}
		FString Token;
		FString Url;
		if (!Answer->TryGetStringField(TEXT("token"), Token) || Token.IsEmpty() || !Answer->TryGetStringField(TEXT("url"), Url) || Url.IsEmpty())
		{
			return Failure(TEXT("the voice service answered without a token"));
		}
		FLiveKitTokenClient::FResult Result;
		Result.bSuccess = true;
		Result.Token = Token;
		Result.Url = FLiveKitTokenClient::SecureSignalUrl(Url, ServiceUrl);
		// Optional: when it is missing, Identity stays empty and the manager keeps the identity it
		// asked with.
		Answer->TryGetStringField(TEXT("identity"), Result.Identity);
		return Result;
	}
}

// Trailing slashes go so that appending "/api/token" gives a single slash. Input made of spaces or
// slashes ends up empty, which RequestToken reports as not configured.
FString FLiveKitTokenClient::NormaliseServiceUrl(const FString& ServiceUrl)
{
	FString Url = ServiceUrl.TrimStartAndEnd();
	while (Url.EndsWith(TEXT("/")))
	{
		Url.LeftChopInline(1);
	}
	return Url;
}

// Drops other characters instead of replacing them: "Al<b>" becomes "Alb". The cut comes after the
// filter, so dropped characters don't count towards MaxLength; an empty result, or a MaxLength of
// 0 or less, gives "Guest".
FString FLiveKitTokenClient::SanitizeName(const FString& Text, int32 MaxLength)
{
	FString Kept;
	for (const TCHAR C : Text)
	{
		if (FChar::IsAlnum(C) || C == TEXT(' ') || C == TEXT('-') || C == TEXT('.') || C == TEXT('_'))
		{
			Kept.AppendChar(C);
		}
	}
	Kept.TrimStartAndEndInline();
	Kept = Kept.Left(FMath::Max(MaxLength, 0));
	return Kept.IsEmpty() ? FString(TEXT("Guest")) : Kept;
}

// Replaces each character outside ASCII letters, digits and underscore with a dash, so "a b@c"
// becomes "a-b-c", then keeps the first 64.
FString FLiveKitTokenClient::SanitizeIdentity(const FString& Text)
{
	FString Out;
	for (const TCHAR C : Text)
	{
		const bool bKept = (C >= TEXT('A') && C <= TEXT('Z')) || (C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('0') && C <= TEXT('9')) || C == TEXT('_');
		Out.AppendChar(bKept ? C : TEXT('-'));
	}
	return Out.Left(64);
}

FString FLiveKitTokenClient::SecureSignalUrl(const FString& SignalUrl, const FString& ServiceUrl)
{
	if (ServiceUrl.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) && SignalUrl.StartsWith(TEXT("ws://"), ESearchCase::IgnoreCase))
	{
		return TEXT("wss://") + SignalUrl.Mid(5);
	}
	return SignalUrl;
}

void FLiveKitTokenClient::RequestToken(const FString& ServiceUrl, const FString& Room, const FString& Identity, const FString& Name, int32 MaxParticipants, FOnDone OnDone)
{
	const FString Service = NormaliseServiceUrl(ServiceUrl);
	if (Service.IsEmpty())
	{
		LiveKitTokenClientLocal::Finish(OnDone, LiveKitTokenClientLocal::Failure(TEXT("no voice service is configured")));
		return;
	}
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetStringField(TEXT("name"), SanitizeName(Name, 32));
	Payload->SetStringField(TEXT("room"), SanitizeName(Room, 64));
	Payload->SetStringField(TEXT("identity"), SanitizeIdentity(Identity));
	// Zero or less leaves the field out, so the service is told no limit.
	if (MaxParticipants > 0)
	{
		Payload->SetNumberField(TEXT("maxParticipants"), MaxParticipants);
	}
	FString Body;
	FJsonSerializer::Serialize(Payload, TJsonWriterFactory<>::Create(&Body));

	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(Service + TEXT("/api/token"));
	Request->SetVerb(TEXT("POST"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetContentAsString(Body);
	Request->SetTimeout(LiveKitTokenClientLocal::TokenTimeoutSeconds.Get());
	// A token is a record: a longer answer stops arriving at the record's cap and fails the join.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::RecordBytes);
	// Capturing Received keeps the body buffer alive until the reply has been read.
	Request->OnProcessRequestComplete().BindLambda([OnDone, Service, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		LiveKitTokenClientLocal::Finish(OnDone, LiveKitTokenClientLocal::ReadAnswer(Response, *Received, bConnected, Service));
	});
	// A request that cannot start completes with a failure, which is answered as unreachable.
	Request->ProcessRequest();
}
