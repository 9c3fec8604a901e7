/*
 * Sends a run's metric values to a dashboard server as JSON and turns the outcome into a sentence
 * the caller can show. Reports for values and files pass the same gate, WhyNotOpen, before
 * anything else is done with the session. A value then goes through SendValueRow, which builds the
 * row, to SendSet, which posts it, and the status code that comes back is translated by
 * WhyRefused. In both Why methods an empty string means there is no objection, so callers test for
 * emptiness to tell success from failure.
 */
#include "GUI/Quiz/VornicDashboardSession.h"

#include "Data/VornicData.h"
#include "Engine/World.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicLoginManager.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"

void UVornicDashboardSession::Initialize(AVornicViewerGameState* InGameState)
{
	GameState = InGameState;
}

void UVornicDashboardSession::OnSceneStarted()
{
	bRunOpen = true;
}

void UVornicDashboardSession::Close(bool /*bQuitting*/)
{
	bRunOpen = false;
	// Lets WhyNotOpen tell a run that is over from one for which no session was opened.
	bEnded = true;
}

AVornicViewerGameState* UVornicDashboardSession::GetGameState() const
{
	return GameState.Get();
}

FString UVornicDashboardSession::WhyNotOpen() const
{
	// A session id settles the question alone. The checks below run when there is none, and name
	// the first obstacle found, from the scene through the package to the sign-in.
	if (!SessionId.IsEmpty())
	{
		return FString();
	}
	const AVornicViewerGameState* State = GameState.Get();
	// The validity test comes first so that IsActorBeingDestroyed is not called on a null state. A
	// state that is being torn down counts as a scene that is not running.
	const UVornicData* Data = IsValid(State) && !State->IsActorBeingDestroyed() ? State->GetVornicData() : nullptr;
	if (!IsValid(Data))
	{
		return TEXT("the scene is not running");
	}
	if (Data->GetDashboardProjectGuid().IsEmpty())
	{
		return TEXT("this package names no feedback project - set one in Vornic Tessary (Evaluation menu, Feedback) and export again");
	}
	if (Data->GetDashboardWriteKey().IsEmpty())
	{
		return FString::Printf(TEXT("this package names the feedback project \"%s\" but no usable Experience Key - export it again from Vornic Tessary and fetch the key when asked, or ask the project's owner whether the key was revoked, switched off or expired"),
			*Data->DashboardProjectName);
	}
	const UWorld* World = State->GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	if (!Login || !Login->IsLoggedIn())
	{
		return TEXT("not signed in to Skyvale - a run is reported through the viewer's own account");
	}
	if (bResolvingKeys)
	{
		return TEXT("the package's keys are still being fetched from Skyvale");
	}
	if (bEnded)
	{
		return TEXT("this run's dashboard session has already ended");
	}
	// Reached when scene, project, key and sign-in are all in place and still no session id
	// exists, so the text can only point to the log.
	return TEXT("no dashboard session is open for this run - the viewer's log says why (Dashboard: ...)");
}

FString UVornicDashboardSession::WhyRefused(const FString& Code)
{
	if (Code.Equals(TEXT("S_012003"), ESearchCase::IgnoreCase))
	{
		return FString();
	}
	// A repeated report counts as a failure for the caller, although a value for the metric is
	// already stored.
	if (Code.Equals(TEXT("E_012035"), ESearchCase::IgnoreCase))
	{
		return TEXT("already reported in this session - the value that was reported first stands, nothing was overwritten");
	}
	if (Code.Equals(TEXT("E_012034"), ESearchCase::IgnoreCase))
	{
		return TEXT("the package's Experience Key is not valid on this server");
	}
	// SendSet leaves the code empty when the request did not complete or brought no response.
	if (Code.IsEmpty())
	{
		return TEXT("the dashboard server did not answer");
	}
	// SendSet makes this prefix itself when a response has no usable status_code. A 401 without
	// one arrives here as "HTTP 401".
	if (Code.StartsWith(TEXT("HTTP "), ESearchCase::IgnoreCase))
	{
		return TEXT("the access token was refused - sign in to Skyvale again");
	}
	return FString::Printf(TEXT("refused - %s"), *Code);
}

// Needed because SendValueRow assembles its row by formatting text instead of using a JSON writer.
// An unescaped quote in a value would end the string early: say "hi" must become say \"hi\".
FString UVornicDashboardSession::JsonEscape(const FString& Text)
{
	FString Out;
	Out.Reserve(Text.Len() + 8);
	for (const TCHAR C : Text)
	{
		switch (C)
		{
		case TEXT('\t'): Out += TEXT("\\t"); break;
		case TEXT('\n'): Out += TEXT("\\n"); break;
		case TEXT('\r'): Out += TEXT("\\r"); break;
		case TEXT('"'): Out += TEXT("\\\""); break;
		case TEXT('\\'): Out += TEXT("\\\\"); break;
		default:
			if (C < 32)
			{
				Out += FString::Printf(TEXT("\\u%04x"), static_cast<uint32>(C));
			}
			else
			{
				Out.AppendChar(C);
			}
		}
	}
	return Out;
}

void UVornicDashboardSession::SendSet(const TSharedRef<FJsonObject>& Key, const FString& Value, TFunction<void(const FString&)> OnDone)
{
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetObjectField(TEXT("dynamic_key"), Key);
	// Value is itself JSON text but travels as a plain string, so the serializer escapes its
	// quotes once more. The receiver has to parse the body first and then this field.
	Body->SetStringField(TEXT("value"), Value);
	FString Text;
	const TSharedRef<TJsonWriter<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text);
	FJsonSerializer::Serialize(Body, Writer);
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("POST"));
	Request->SetURL(ServerUrl + TEXT("/attribute/set"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	// The token and the key go into this request's headers and nowhere else.
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + ServerToken);
	Request->SetHeader(TEXT("X-DA-Key"), WriteKey);
	Request->SetContentAsString(Text);
	// The lambda captures OnDone and not the session, so it does not touch this object when the
	// response arrives later.
	Request->OnProcessRequestComplete().BindLambda([OnDone = MoveTemp(OnDone)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
		FString Code;
		if (bCompleted && Response)
		{
			TSharedPtr<FJsonObject> Answer;
			if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Response->GetContentAsString()), Answer) && Answer.IsValid())
			{
				Answer->TryGetStringField(TEXT("status_code"), Code);
			}
			// A status_code in the body takes precedence over the HTTP status, which is used just
			// when the body is not JSON or lacks that field.
			if (Code.IsEmpty())
			{
				Code = FString::Printf(TEXT("HTTP %d"), Response->GetResponseCode());
			}
		}
		if (OnDone)
		{
			OnDone(Code);
		}
	});
	Request->ProcessRequest();
}

// OnDone must be bound, because it is called here without a test. It runs before this method
// returns when the report is turned down locally, and after the server's response otherwise.
void UVornicDashboardSession::SendValueRow(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone)
{
	if (MetricId.IsEmpty())
	{
		OnDone(false, TEXT("no Metric Identifier - name the metric the dashboard designer copied"));
		return;
	}
	const FString Closed = WhyNotOpen();
	if (!Closed.IsEmpty())
	{
		OnDone(false, Closed);
		return;
	}
	const TSharedRef<FJsonObject> Key = MakeShared<FJsonObject>();
	Key->SetStringField(TEXT("kind"), TEXT("value"));
	Key->SetStringField(TEXT("sid"), SessionId);
	Key->SetStringField(TEXT("mid"), MetricId);
	// The value is always written as a JSON string, whatever it holds.
	const FString Row = FString::Printf(TEXT("{\"pass_mark_at_time\": null, \"v\": 1, \"value\": \"%s\"}"), *JsonEscape(Value));
	// An empty reason becomes true with an empty text; a refusal becomes false with its
	// explanation.
	SendSet(Key, Row, [OnDone = MoveTemp(OnDone)](const FString& Code) {
		const FString Why = WhyRefused(Code);
		OnDone(Why.IsEmpty(), Why);
	});
}

void UVornicDashboardSession::ReportValue(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone)
{
	SendValueRow(MetricId, Value, MoveTemp(OnDone));
}

// Checks run from the caller's own input to the session, the scene, the package and finally the
// file, so the first thing to put right is the one named. OnDone must be bound and is called
// before the method returns.
void UVornicDashboardSession::ReportFile(const FString& MetricId, const FString& FileName, TFunction<void(bool, const FString&)> OnDone)
{
	if (MetricId.IsEmpty())
	{
		OnDone(false, TEXT("no Metric Identifier - name the metric the dashboard designer copied"));
		return;
	}
	if (FileName.IsEmpty())
	{
		OnDone(false, TEXT("no file - connect the FileName of a Take Screenshot to file, Capture Camera to File or Stop Sound Recording node"));
		return;
	}
	const FString Closed = WhyNotOpen();
	if (!Closed.IsEmpty())
	{
		OnDone(false, Closed);
		return;
	}
	// The scene has to be checked again, since WhyNotOpen accepts a session id without looking at
	// the game state.
	AVornicViewerGameState* State = GameState.Get();
	const UVornicData* Data = IsValid(State) ? State->GetVornicData() : nullptr;
	AVornicResourcesUtils* Resources = IsValid(State) ? State->GetResourcesUtils() : nullptr;
	if (!Data || !IsValid(Resources))
	{
		OnDone(false, TEXT("the scene is not running"));
		return;
	}
	if (Data->GetDashboardProjectGuid().IsEmpty() || Data->GetDashboardUploadKey().IsEmpty())
	{
		OnDone(false, FString::Printf(TEXT("this package carries no upload key for the project \"%s\" - export the scene again from Vornic Tessary and let it fetch the project's upload key (it asks when the key has to be regenerated); the account also needs Cloud Files, where a project keeps its files"),
			*Data->DashboardProjectName));
		return;
	}
	// A size of 0 is refused too, so an empty file is treated like an absent one.
	if (AVornicResourcesUtils::GetResourceSize(FileName) < 1)
	{
		OnDone(false, FString::Printf(TEXT("no such file among the package's resources - %s"), *FileName));
		return;
	}
	// The project's cloud files are not reachable from this viewer yet: the report is refused
	// rather than reported as made.
	OnDone(false, TEXT("the project's cloud files cannot be reached from this viewer"));
}
