/*
 * Reports one run of a scene to a dashboard server as a chain of HTTP posts: a user row, then a
 * session row, then rows for metric values and the end of the run. OnSceneStarted checks its
 * preconditions from the top and gives up quietly when one is missing; a sign-in event or the
 * arrival of resolved keys calls it again. SessionId is the state the methods share: it is filled
 * before the first row is sent, emptied again when a row is refused, and read by WhyNotOpen to
 * decide whether values may be reported. Rows leave through SendSet, whose answer comes back later
 * as a short code text, so callbacks that need this object hold it weakly. Files take a longer
 * path, first to the cloud file service and then as a reference in a value row.
 */
#include "Managers/VornicDashboardSession.h"

#include "CappedResponseBody.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestAPI.h"
#include "Engine/World.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HttpManager.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicCloudFiles.h"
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

namespace
{
	// The text carries no zone suffix; the session row and the end row state the zone in a
	// separate "tz" field, so the two must stay in step.
	FString UtcStamp()
	{
		return FDateTime::UtcNow().ToString(TEXT("%Y-%m-%dT%H:%M:%S"));
	}

	// A name candidate: trimmed; empty, or the placeholder "UserName", counts as none.
	FString NameCandidate(const FString& Text)
	{
		// " guest " gives "guest", while " username " gives an empty text, which sends
		// OnSceneStarted on to its next source for a name.
		const FString Trimmed = Text.TrimStartAndEnd();
		return Trimmed.Equals(TEXT("UserName"), ESearchCase::IgnoreCase) ? FString() : Trimmed;
	}

	// One code counts as written. An empty code (no answer) or a text such as "HTTP 500" from
	// SendSet therefore counts as not stored.
	bool IsStored(const FString& Code)
	{
		return Code.Equals(TEXT("S_012003"), ESearchCase::IgnoreCase);
	}
}

// Walks from the game state to the world and the game instance. A gap at any step gives null, so
// callers have to test the result.
UVornicLoginManager* UVornicDashboardSession::FindLoginManager() const
{
	const AVornicViewerGameState* State = GameState.Get();
	const UWorld* World = IsValid(State) ? State->GetWorld() : nullptr;
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	return GameInstance ? GameInstance->GetLoginManager() : nullptr;
}

void UVornicDashboardSession::WaitForLogin(UVornicLoginManager& Login)
{
	// Each sign-in event can lead back here through OnSceneStarted. The flag keeps the delegate
	// bound once; a second binding would run OnLoginChanged twice for one event. The binding stays
	// until Close removes it.
	if (bWaitingForLogin)
	{
		return;
	}
	bWaitingForLogin = true;
	Login.OnVornicLogin.AddUObject(this, &UVornicDashboardSession::OnLoginChanged);
	UE_LOG(LogTemp, Log, TEXT("Dashboard: waiting for a sign-in before the run can be reported"));
}

void UVornicDashboardSession::OnSceneStarted()
{
	bRunOpen = true;
	AVornicViewerGameState* State = GameState.Get();
	// Only where the scene's logic runs: a client of a room never reports the run.
	if (!IsValid(State) || State->IsActorBeingDestroyed() || !State->HasAuthority() || !SessionId.IsEmpty() || bEnded)
	{
		// A filled SessionId also ends up here, so a second call while the user row is still under
		// way does not open a second session.
		return;
	}
	UVornicData* Data = State->GetVornicData();
	if (!IsValid(Data) || Data->GetDashboardWriteKey().IsEmpty())
	{
		UE_LOG(LogTemp, Log, TEXT("Dashboard: the package reports to no dashboard (no write key)"));
		return;
	}
	UVornicLoginManager* Login = FindLoginManager();
	if (!Login)
	{
		return;
	}
	if (!Login->IsLoggedIn())
	{
		WaitForLogin(*Login);
		return;
	}
	if (Data->HasDashboardKeyReferences())
	{
		// Calls that arrive while the keys are being fetched skip the request and leave by the
		// return below, so one fetch at a time is under way.
		if (!bResolvingKeys)
		{
			bResolvingKeys = true;
			const TWeakObjectPtr<UVornicDashboardSession> Weak(this);
			Data->ResolveDashboardKeys([Weak] {
				if (UVornicDashboardSession* Self = Weak.Get())
				{
					// Cleared before the call below, which runs the checks from the top again: the
					// sign-in or the game state may have changed while the keys were on their way.
					// WhyNotOpen reads this flag too.
					Self->bResolvingKeys = false;
					Self->OnSceneStarted();
				}
			});
		}
		return;
	}
	ServerUrl = Login->GetDynamicAttributesServerURL();
	// SendSet appends "/attribute/set", so a base ending in "//" has to lose both slashes here,
	// not just one.
	while (ServerUrl.EndsWith(TEXT("/")))
	{
		ServerUrl.LeftChopInline(1);
	}
	ServerToken = Login->GetDynamicAttributesServerToken();
	// Read after the branch for key references, so this is the key as it stands once no reference
	// is left to resolve.
	WriteKey = Data->GetDashboardWriteKey();
	if (ServerUrl.IsEmpty() || ServerToken.IsEmpty())
	{
		// Signed in, but without a server address or token yet: handled like a missing sign-in,
		// and a later sign-in event tries again.
		WaitForLogin(*Login);
		return;
	}
	const TSharedPtr<FUserInfo> User = Login->GetUserInfo();
	// A missing user gives an empty identifier and leaves through the return below. That is why
	// User can be dereferenced without a further test when the name is chosen.
	UserGuid = User.IsValid() ? User->Guid.TrimStartAndEnd() : FString();
	if (UserGuid.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("Dashboard: the signed-in user has no identifier; the run is not reported"));
		return;
	}
	const UWorld* World = State->GetWorld();
	const AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	// The name is taken from the first source that yields one: the account name, then the name
	// held by the local controller, then the e-mail. With "UserName" as account name and no
	// controller, the e-mail is used. If all three fail, the row is sent with an empty name.
	UserName = NameCandidate(User->Name);
	if (UserName.IsEmpty() && First)
	{
		UserName = NameCandidate(First->GetUserName());
	}
	if (UserName.IsEmpty())
	{
		UserName = NameCandidate(User->Email);
	}
	// Filled before the request is sent, because the rows need it and because it blocks a second
	// start. From here on WhyNotOpen reports an open session, although neither row has been
	// answered yet.
	SessionId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphensLower);
	const TSharedRef<FJsonObject> Key = MakeShared<FJsonObject>();
	Key->SetStringField(TEXT("kind"), TEXT("user"));
	Key->SetStringField(TEXT("user_guid"), UserGuid);
	const TWeakObjectPtr<UVornicDashboardSession> Weak(this);
	// The row is JSON text carried inside a JSON string field. The name is escaped here for the
	// inner text, and the writer in SendSet escapes the whole row once more for the outer one;
	// dropping either step would break a name with a quote in it.
	SendSet(Key, FString::Printf(TEXT("{\"name\": \"%s\", \"v\": 1}"), *JsonEscape(UserName)), [Weak](const FString& Code) {
		UVornicDashboardSession* Self = Weak.Get();
		if (!Self)
		{
			return;
		}
		// A user row that exists already keeps the first name reported for the user.
		if (IsStored(Code) || Code.Equals(TEXT("E_012035"), ESearchCase::IgnoreCase))
		{
			// The session row waits for this answer, so it is not sent for a user the server has
			// refused.
			Self->WriteSessionRow();
			return;
		}
		UE_LOG(LogTemp, Warning, TEXT("Dashboard: the user row was refused (%s); the run is not reported"), *Code);
		// With the id emptied, WhyNotOpen stops value reports, and a later start can try again
		// under a new id.
		Self->SessionId.Empty();
	});
}

void UVornicDashboardSession::OnLoginChanged(bool bLoggedIn)
{
	const AVornicViewerGameState* State = GameState.Get();
	// A sign-in before the scene has started does nothing here, and neither does a sign-out. The
	// test on SessionId keeps a repeated sign-in from touching a run that is already being
	// reported.
	if (bLoggedIn && IsValid(State) && !State->IsActorBeingDestroyed() && State->IsSceneStarted() && SessionId.IsEmpty() && !bEnded)
	{
		OnSceneStarted();
	}
}

void UVornicDashboardSession::WriteSessionRow()
{
	const AVornicViewerGameState* State = GameState.Get();
	const AVornicEventManager* Events = IsValid(State) ? State->EventManagerActor : nullptr;
	// Without an event manager the mode and the device category stay empty, and the row is sent
	// all the same.
	ActiveMode = IsValid(Events) ? Events->GetActiveMode() : FString();
	DeviceCategory = IsValid(Events) ? Events->GetDeviceCategory() : FString();
	const FString Now = UtcStamp();
	const TSharedRef<FJsonObject> Key = MakeShared<FJsonObject>();
	Key->SetStringField(TEXT("kind"), TEXT("session"));
	Key->SetStringField(TEXT("sid"), SessionId);
	// "started" and "ended" get the same stamp at first. Close does not rewrite this row; it adds
	// a separate value row that holds the end time.
	const FString Row = FString::Printf(
		TEXT("{\"active_mode\": \"%s\", \"device_category\": \"%s\", \"ended\": \"%s\", \"started\": \"%s\", \"tz\": \"utc\", \"user_guid\": \"%s\", \"v\": 1}"),
		*JsonEscape(ActiveMode), *JsonEscape(DeviceCategory), *Now, *Now, *JsonEscape(UserGuid));
	const TWeakObjectPtr<UVornicDashboardSession> Weak(this);
	SendSet(Key, Row, [Weak](const FString& Code) {
		UVornicDashboardSession* Self = Weak.Get();
		// Success needs no step of its own, since SessionId has been set from the start; a refusal
		// takes it back.
		if (Self && !IsStored(Code))
		{
			UE_LOG(LogTemp, Warning, TEXT("Dashboard: the session row was refused (%s); the run is not reported"), *Code);
			Self->SessionId.Empty();
		}
	});
}

void UVornicDashboardSession::Close(bool bQuitting)
{
	bRunOpen = false;
	if (bWaitingForLogin)
	{
		// The flag is reset together with the binding, so that a later WaitForLogin can bind
		// again.
		if (UVornicLoginManager* Login = FindLoginManager())
		{
			Login->OnVornicLogin.RemoveAll(this);
		}
		bWaitingForLogin = false;
	}
	if (SessionId.IsEmpty() || bEnded)
	{
		// Nothing was opened, or the end was already reported: a second Close sends no second end
		// row.
		return;
	}
	bEnded = true;
	const TSharedRef<FJsonObject> Key = MakeShared<FJsonObject>();
	Key->SetStringField(TEXT("kind"), TEXT("value"));
	Key->SetStringField(TEXT("sid"), SessionId);
	Key->SetStringField(TEXT("mid"), TEXT("Session End"));
	// The end is an ordinary value row under the metric id "Session End". The stamp needs no
	// escaping, as it holds digits and fixed punctuation, and the answer is ignored because
	// nothing is left to do with it.
	SendSet(Key, FString::Printf(TEXT("{\"pass_mark_at_time\": null, \"tz\": \"utc\", \"v\": 1, \"value\": \"%s\"}"), *UtcStamp()), [](const FString&) {});
	// The application ends: give the requests under way, this row included, their chance to finish.
	if (bQuitting)
	{
		FHttpModule::Get().GetHttpManager().Flush(EHttpFlushReason::Shutdown);
	}
}

AVornicViewerGameState* UVornicDashboardSession::GetGameState() const
{
	return GameState.Get();
}

// An empty result means a value may be sent; otherwise the text is shown to the user as the
// reason. The order matters: faults of the package come before the sign-in, so that nobody is
// asked to sign in for a package that could not report anyway.
FString UVornicDashboardSession::WhyNotOpen() const
{
	if (!SessionId.IsEmpty())
	{
		return FString();
	}
	const AVornicViewerGameState* State = GameState.Get();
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
	// The last resort, for example after the server refused the user row: that code was written to
	// the log and is not kept here.
	return TEXT("no dashboard session is open for this run - the viewer's log says why (Dashboard: ...)");
}

// Turns a code from SendSet into a reason, with an empty text for success. The input is the
// server's own status code, "HTTP " and a number, or empty when no answer came.
FString UVornicDashboardSession::WhyRefused(const FString& Code)
{
	if (Code.Equals(TEXT("S_012003"), ESearchCase::IgnoreCase))
	{
		return FString();
	}
	if (Code.Equals(TEXT("E_012035"), ESearchCase::IgnoreCase))
	{
		// Counts as a failure for a value, while OnSceneStarted accepts the same code for the user
		// row, where an existing entry is good enough.
		return TEXT("already reported in this session - the value that was reported first stands, nothing was overwritten");
	}
	if (Code.Equals(TEXT("E_012034"), ESearchCase::IgnoreCase))
	{
		return TEXT("the package's Experience Key is not valid on this server");
	}
	if (Code.IsEmpty())
	{
		return TEXT("the dashboard server did not answer");
	}
	if (Code.StartsWith(TEXT("HTTP "), ESearchCase::IgnoreCase))
	{
		// Only the statuses that mean "not allowed" blame the token; others say what came back.
		const FString Status = Code.Mid(5).TrimStartAndEnd();
		// "HTTP 403" leaves "403" after the first five characters and blames the token; "HTTP 500"
		// goes on to the general text with its number.
		if (Status == TEXT("401") || Status == TEXT("403"))
		{
			return TEXT("the access token was refused - sign in to Skyvale again");
		}
		return FString::Printf(TEXT("the dashboard server answered HTTP %s"), *Status);
	}
	return FString::Printf(TEXT("refused - %s"), *Code);
}

FString UVornicDashboardSession::JsonEscape(const FString& Text)
{
	FString Out;
	// The extra 8 characters are room for a few escapes; the string still grows when more are
	// needed.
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

// Posts one row. Address, token and key are taken from the members at the time of the call, so
// OnSceneStarted must have filled them first. OnDone runs later, when the request completes.
void UVornicDashboardSession::SendSet(const TSharedRef<FJsonObject>& Key, const FString& Value, TFunction<void(const FString&)> OnDone)
{
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetObjectField(TEXT("dynamic_key"), Key);
	Body->SetStringField(TEXT("value"), Value);
	FString Text;
	const TSharedRef<TJsonWriter<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text);
	// Serialize also closes the writer, so Text is complete when it is handed to the request
	// below.
	FJsonSerializer::Serialize(Body, Writer);
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("POST"));
	Request->SetURL(ServerUrl + TEXT("/attribute/set"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	// The token and the key go into this request's headers and nowhere else.
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + ServerToken);
	Request->SetHeader(TEXT("X-DA-Key"), WriteKey);
	Request->SetContentAsString(Text);
	// Attached before the request starts. The completion lambda shares ownership, which keeps the
	// received text alive until it is parsed.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::RecordBytes);
	Request->OnProcessRequestComplete().BindLambda([Received, OnDone = MoveTemp(OnDone)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
		// Stays empty when the request did not complete; WhyRefused reads that as no answer from
		// the server.
		FString Code;
		if (bCompleted && Response)
		{
			TSharedPtr<FJsonObject> Answer;
			if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Received->GetText()), Answer) && Answer.IsValid())
			{
				Answer->TryGetStringField(TEXT("status_code"), Code);
			}
			// An answer without a readable status_code falls back to the HTTP status. Even a 200
			// then becomes "HTTP 200", which IsStored does not accept as a stored row.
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

// On a failed check OnDone runs before this method returns, otherwise after the server's answer,
// so callers have to cope with both.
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
	// Session and metric together name the row. A second report of the same metric in one session
	// is answered as already reported, and the first value stands.
	const TSharedRef<FJsonObject> Key = MakeShared<FJsonObject>();
	Key->SetStringField(TEXT("kind"), TEXT("value"));
	Key->SetStringField(TEXT("sid"), SessionId);
	Key->SetStringField(TEXT("mid"), MetricId);
	// The value is always written as a JSON string, whatever it holds.
	const FString Row = FString::Printf(TEXT("{\"pass_mark_at_time\": null, \"v\": 1, \"value\": \"%s\"}"), *JsonEscape(Value));
	// The lambda captures the callback and not this object, so the caller still gets an answer if
	// the session object is gone by then.
	SendSet(Key, Row, [OnDone = MoveTemp(OnDone)](const FString& Code) {
		const FString Why = WhyRefused(Code);
		OnDone(Why.IsEmpty(), Why);
	});
}

void UVornicDashboardSession::ReportValue(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone)
{
	SendValueRow(MetricId, Value, MoveTemp(OnDone));
}

void UVornicDashboardSession::ReportFile(const FString& MetricId, const FString& FileName, TFunction<void(bool, const FString&)> OnDone)
{
	// The checks of SendValueRow are made here first, because they would otherwise fail after the
	// file had already been uploaded.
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
	AVornicViewerGameState* State = GameState.Get();
	const UVornicData* Data = IsValid(State) ? State->GetVornicData() : nullptr;
	AVornicResourcesUtils* Resources = IsValid(State) ? State->GetResourcesUtils() : nullptr;
	if (!Data || !IsValid(Resources))
	{
		OnDone(false, TEXT("the scene is not running"));
		return;
	}
	// Files use the upload key, which is separate from the write key that goes with the rows.
	if (Data->GetDashboardProjectGuid().IsEmpty() || Data->GetDashboardUploadKey().IsEmpty())
	{
		OnDone(false, FString::Printf(TEXT("this package carries no upload key for the project \"%s\" - export the scene again from Vornic Tessary and let it fetch the project's upload key (it asks when the key has to be regenerated); the account also needs Cloud Files, where a project keeps its files"),
			*Data->DashboardProjectName));
		return;
	}
	const FString Server = FVornicRestAPI::Get().GetHostURL();
	if (Server.IsEmpty())
	{
		OnDone(false, TEXT("not signed in to Skyvale"));
		return;
	}
	// The size must be at least 1, so an empty file is turned away here too.
	if (AVornicResourcesUtils::GetResourceSize(FileName) < 1)
	{
		OnDone(false, FString::Printf(TEXT("no such file among the package's resources - %s"), *FileName));
		return;
	}
	// The file goes to the project's cloud files; its reference is then reported as the value. A
	// report refused after the upload leaves the stored file in place.
	const FString ProjectGuid = Data->GetDashboardProjectGuid();
	const TWeakObjectPtr<UVornicDashboardSession> Weak(this);
	FVornicCloudFiles::UploadFile(Server, Data->GetDashboardUploadKey(), AVornicResourcesUtils::GetResourcePath(FileName), FileName,
		[Weak, MetricId, ProjectGuid, OnDone = MoveTemp(OnDone)](const FVornicCloudFilesResult& Result) {
			UVornicDashboardSession* Self = Weak.Get();
			if (!Self)
			{
				// The callback is answered even though the session object is gone, so the caller
				// is not left waiting.
				OnDone(false, TEXT("the scene ended before the file was reported"));
				return;
			}
			if (!Result.bOk)
			{
				OnDone(false, Result.Error);
				return;
			}
			// The session may have closed during the upload, so SendValueRow checks it again. The
			// reference has the form that FileGuidOfRef takes apart. OnDone is passed as a copy,
			// since captures are const in this lambda.
			Self->SendValueRow(MetricId, FString::Printf(TEXT("vornic-project-file:%s/%s"), *ProjectGuid, *Result.FileGuid), OnDone);
		});
}

// Stored files by reference ------------------------------------------------------------------------

FString UVornicDashboardSession::FileGuidOfRef(const FString& Reference)
{
	static const FString Prefix = TEXT("vornic-project-file:");
	if (!Reference.StartsWith(Prefix, ESearchCase::IgnoreCase))
	{
		return FString();
	}
	// "vornic-project-file:P/F" leaves "P/F", and the part after the first slash, "F", is the
	// file's identifier. Without a slash, or with nothing after it, the result is empty, which
	// callers treat as no file reference.
	const FString Rest = Reference.Mid(Prefix.Len());
	int32 Slash = INDEX_NONE;
	return Rest.FindChar(TEXT('/'), Slash) ? Rest.Mid(Slash + 1) : FString();
}

// Both outputs are written even when the result is false, and may then be empty. No open session
// is needed, so stored files can be fetched or deleted without one.
bool UVornicDashboardSession::FindFileService(FString& OutServer, FString& OutKey) const
{
	const AVornicViewerGameState* State = GameState.Get();
	const UVornicData* Data = IsValid(State) ? State->GetVornicData() : nullptr;
	OutKey = IsValid(Data) ? Data->GetDashboardUploadKey() : FString();
	OutServer = FVornicRestAPI::Get().GetHostURL();
	return !OutKey.IsEmpty() && !OutServer.IsEmpty();
}

void UVornicDashboardSession::FetchFileByRef(const FString& Reference, TFunction<void(const TArray<uint8>&, const FString&)> OnDone)
{
	const FString FileGuid = FileGuidOfRef(Reference);
	if (FileGuid.IsEmpty())
	{
		OnDone(TArray<uint8>(), TEXT("not a file this project holds"));
		return;
	}
	FString Server;
	FString Key;
	if (!FindFileService(Server, Key))
	{
		OnDone(TArray<uint8>(), TEXT("this package carries no key for the project's files"));
		return;
	}
	FVornicCloudFiles::DownloadFile(Server, Key, FileGuid, [OnDone = MoveTemp(OnDone)](bool bOk, const TArray<uint8>& Bytes, const FString& Error) {
		// Bytes are handed on with success and the error text with failure, never both.
		OnDone(bOk ? Bytes : TArray<uint8>(), bOk ? FString() : Error);
	});
}

void UVornicDashboardSession::DeleteFileByRef(const FString& Reference, TFunction<void(bool, const FString&)> OnDone)
{
	const FString FileGuid = FileGuidOfRef(Reference);
	if (FileGuid.IsEmpty())
	{
		OnDone(false, TEXT("not a file this project holds"));
		return;
	}
	FString Server;
	FString Key;
	if (!FindFileService(Server, Key))
	{
		OnDone(false, TEXT("this package carries no key for the project's files"));
		return;
	}
	// Trailing slashes go, as the cloud file client drops them for its requests: a host address ending
	// in "/" would otherwise send "//cloud_files/file/delete", a path the service's other requests never
	// use, and a file that uploads and downloads could not be deleted.
	while (Server.EndsWith(TEXT("/")))
	{
		Server.LeftChopInline(1);
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("DELETE"));
	// The identifier is cut from a reference text given by the caller, so it is encoded before it
	// becomes part of the query.
	Request->SetURL(FString::Printf(TEXT("%s/cloud_files/file/delete?file_guid=%s"), *Server, *FGenericPlatformHttp::UrlEncode(FileGuid)));
	Request->SetHeader(TEXT("X-Api-Key"), Key);
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::RecordBytes);
	Request->OnProcessRequestComplete().BindLambda([Received, OnDone = MoveTemp(OnDone)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
		if (!bCompleted || !Response)
		{
			OnDone(false, TEXT("the file service did not answer"));
			return;
		}
		// Stays empty when the answer is not JSON or has no status_code. The HTTP status is not
		// consulted, so such an answer is reported as a refusal without a code.
		FString Code;
		TSharedPtr<FJsonObject> Answer;
		if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Received->GetText()), Answer) && Answer.IsValid())
		{
			Answer->TryGetStringField(TEXT("status_code"), Code);
		}
		// "E_013016" counts as deleted: the file is not there any more either way.
		if (Code.StartsWith(TEXT("S_"), ESearchCase::IgnoreCase) || Code.Equals(TEXT("E_013016"), ESearchCase::IgnoreCase))
		{
			OnDone(true, FString());
			return;
		}
		OnDone(false, Code.IsEmpty() ? FString(TEXT("the file service refused to delete it")) : FString::Printf(TEXT("the file service refused to delete it - %s"), *Code));
	});
	Request->ProcessRequest();
}
