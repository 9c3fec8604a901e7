// The process-wide client of the learning record store: who the learner is, which activity and
// attempt statements are about, and where they are sent.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FJsonObject;

// An xAPI statement and its parts. Texts start empty and numbers at -1, meaning "not set": such
// fields are left out of the statement's JSON.
struct FVRxAPIVerb
{
	FString id;
	TMap<FString, FString> display;
};

struct FVRxAPIScore
{
	float scaled = -1.0f;
	float raw = -1.0f;
	float min = -1.0f;
	float max = -1.0f;
};

struct FVRxAPIResult
{
	FVRxAPIScore score;
	// -1 not set, else a boolean.
	int32 success = -1;
	int32 completion = -1;
	FString response;
	FString duration;
};

struct FVRxAPIActivityDefinition
{
	TMap<FString, FString> name;
	TMap<FString, FString> description;
	TMap<FString, FString> extensions;
};

struct FVRxAPIObject
{
	FString id;
	FString objectType;
	FVRxAPIActivityDefinition definition;
};

struct FVRxAPIContextActivitiesGroupingItem
{
	FString id;
	FString objectType;
};

struct FVRxAPIContextActivities
{
	TArray<FVRxAPIContextActivitiesGroupingItem> parent;
};

struct FVRxAPIContext
{
	FString registration;
	FVRxAPIContextActivities contextActivities;
};

struct VORNICRIZIZIRI_API FVRxAPIStatement
{
	FString id;
	// The learner as JSON text.
	FString actor;
	FVRxAPIVerb verb;
	FVRxAPIResult result;
	FVRxAPIContext context;
	FString timestamp;
	FString stored;
	FString authority;
	FString version;
	FVRxAPIObject object;

	// The statement as JSON, without the fields that are not set.
	TSharedRef<FJsonObject> ToJson() const;
};

// A statement to send, with what to call when the answer came (either may be unbound).
struct FxAPICommand
{
	FVRxAPIStatement Statement;
	TFunction<void(TSharedPtr<FJsonObject>)> OnResponse;
	TFunction<void()> OnFailure;
};

class VORNICRIZIZIRI_API FVornicxAPI
{
public:
	static FVornicxAPI& Get();

	// Sets the statement endpoint (ending in "/statements") and the authorisation value.
	void InitxAPIData(FString Endpoint, FString Auth);
	// Also the learner and the context (JSON texts) and the registration; clears the organisation.
	void InitxAPIData(FString Endpoint, FString Auth, FString Actor, FString Registration, FString Context);
	// Sends a statement with the "launched" verb for the named activity (nothing without an
	// endpoint). The authorisation is a secret: it goes into the request header only.
	void SendLaunch(FString ActivityName);
	// The body of the last "launched" statement, empty before the first.
	const FString& GetLastStatement() const { return LastStatement; }
	const FString& GetRegistration() const { return Registration; }
	const FString& GetContext() const { return Context; }
	void SetActorData(FString ActorJson) { ActorData = MoveTemp(ActorJson); }
	void SetMainActivityGUID(FString Guid) { MainActivityGuid = MoveTemp(Guid); }
	void SetAttemptGUID(FString Guid) { AttemptGuid = MoveTemp(Guid); }
	// Sends the command's statement with this client's learner and registration to the learning
	// record store (nothing without an endpoint); the answer's JSON goes to the command's callback.
	void RequestxAPI(const TSharedRef<FxAPICommand>& Command);
	// The body of the last statement RequestxAPI built, empty before the first.
	const FString& GetLastRequestBody() const { return LastRequestBody; }
	// An ISO 8601 duration: "PT%dS" below 61 s, "PT%dM%dS" below 3601 s, else "PT%dH%dM%dS".
	static FString ConvertToIsoTime(int32 Seconds);
	// The absolute IRI prefix of the maker's learning activities (ends in "/activities/"), from the
	// game settings' [xAPI] ActivityIriBase.
	static FString ActivityIriBase();

	// Resets the actor, the context and the statement defaults.
	void ShutDownxAPI();

	const FString& GetEndpoint() const { return Endpoint; }
	const FString& GetActorData() const { return ActorData; }
	const FString& GetMainActivityGUID() const { return MainActivityGuid; }
	const FString& GetAttemptGUID() const { return AttemptGuid; }

	bool bOfflineLesson = false;
	bool bHasOrganisation = false;
	int32 OrganisationNumber = -1;

	// "https://host/xapi" and "https://host/xapi/" both become "https://host/xapi/statements".
	static FString NormaliseEndpoint(const FString& Endpoint);

private:
	// Posts the statement to the endpoint (nothing without one); Done gets whether the store took
	// it and its answer. Returns the body.
	FString PostStatement(const TSharedRef<FJsonObject>& Statement, const TCHAR* Version, TFunction<void(bool, TSharedPtr<FJsonObject>)> Done);

	FString Endpoint;
	FString Auth;
	FString ActorData;
	FString Context;
	FString MainActivityGuid;
	FString AttemptGuid;
	FString Registration;
	FString LastStatement;
	FString LastRequestBody;
};
