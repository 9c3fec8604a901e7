// The process-wide client of the learning record store: where statements go and as whom, and the
// identifiers that tie them together (main activity, attempt, organisation). Game thread only.
#pragma once

#include "CoreMinimal.h"
#include "DEZ/VornicxAPITypes.h"
#include "Delegates/Delegate.h"

class FJsonObject;
class UObject;

// One statement to send. OnComplete runs once when the store's answer (or the failure of the
// request) arrives, unless its target object is gone; bStored and ResponseCode say before then
// whether the store took the statement.
struct VORNICRIZIZIRI_API FxAPICommand
{
	FVRxAPIStatement Statement;
	FSimpleDelegate OnComplete;
	bool bStored = false;
	// The HTTP status of a refusal, 0 when the store took it or could not be reached.
	int32 ResponseCode = 0;
};

class VORNICRIZIZIRI_API FVornicxAPI
{
public:
	static FVornicxAPI& Get();

	// Endpoint, Authorization value, learner JSON, registration, context JSON. The learner and the
	// context are read into fresh records; the organisation fields are cleared. False (and the
	// client shut down) for an endpoint that is neither https nor on the loopback address.
	bool InitxAPIData(const FString& InEndpoint, const FString& InAuthorization, const FString& ActorJson, const FString& InRegistration,
		const FString& ContextJson);
	// Endpoint and Authorization value only; learner, registration and organisation stay.
	bool InitxAPIData(const FString& InEndpoint, const FString& InAuthorization);
	// Reads the JSON text into a fresh learner record; text that cannot be read leaves it as it was.
	void SetActorData(const FString& ActorJson);
	void SetMainActivityGUID(const FString& Guid) { MainActivityGUID = Guid; }
	void SetAttemptGUID(const FString& Guid) { AttemptGUID = Guid; }
	FString GetMainActivityGUID() const { return MainActivityGUID; }
	FString GetAttemptGUID() const { return AttemptGUID; }

	// Stops sending: clears the learner, the Authorization value, the endpoint, the context and the
	// registration. The main activity, attempt, organisation and offline flag stay.
	void ShutDownxAPI();

	// Stamps the learner and the registration into the command's statement and posts it; false
	// (nothing sent, OnComplete never run) while uninitialised.
	bool RequestxAPI(const TSharedPtr<FxAPICommand>& Command);
	// Sends the "launched" statement of the main activity under that name; does nothing without an
	// endpoint, an Authorization value, a learner or a main activity.
	void SendLaunch(const FString& ActivityName);

	// The JSON object that is posted for a statement: the generic conversion of the record with
	// every unset part removed and the keys written as the xAPI names them.
	static TSharedRef<FJsonObject> ValidateStatement(const FVRxAPIStatement& Statement, const FString& GenericJson);
	// The statement as the generic converter writes it.
	static FString StatementToGenericJson(const FVRxAPIStatement& Statement);
	// Whole seconds as an ISO 8601 duration: "PT%dS" up to 60 s, "PT%dM%dS" up to 3600 s, else
	// "PT%dH%dM%dS". Negative values count as 0.
	static FString ConvertToIsoTime(int64 Seconds);
	// The absolute IRI under which the viewer names its activities and extensions (ends in "/"),
	// from the game settings' [xAPI] ActivityIRIBase.
	static FString ActivityIRIBase();
	// A text as one IRI path segment: lower case, spaces as "-", tabs and line breaks as "-", and
	// what a segment may not hold percent-encoded.
	static FString ToActivitySegment(const FString& Text);
	// The statements address: "/statements" appended unless the endpoint already ends in that segment.
	static FString NormaliseEndpoint(const FString& Endpoint);
	// The organisation a statement of the world's scene names: the signed-in user's active data
	// organisation, or, with nobody signed in, the scene's publisher (not -1). Unset otherwise.
	static TOptional<int32> FindOrganization(const UObject* WorldContext);
	// The attempt extension and, when there is an organisation, the organisation extension.
	static void AddAttemptAndOrganization(const UObject* WorldContext, FVRxAPIObjectDefinition& Definition);
	// Whether statements may be posted to the URL: https, or http to a loopback address.
	static bool IsAcceptedEndpoint(const FString& Url);

	bool IsInitialized() const { return bInitialized; }
	const FString& GetEndpoint() const { return Endpoint; }
	const FVRxAPIActor& GetActor() const { return Actor; }
	const FVRxAPIContext& GetContext() const { return Context; }
	const FString& GetRegistration() const { return Registration; }
	// The body of the last statement posted, empty before the first.
	const FString& GetLastRequestBody() const { return LastRequestBody; }

	// Written by the game mode and game state before SendLaunch.
	bool bWriteOrganizationID = false;
	int32 OrganizationID = -1;
	// Set when a lesson started offline; the client never clears it.
	bool bOfflineLesson = false;

private:
	FVornicxAPI() = default;
	static void OnxAPISent(TSharedPtr<FJsonObject> Answer, TSharedPtr<FxAPICommand> Command);

	FString Endpoint;
	FString Authorization;
	FString MainActivityGUID;
	FVRxAPIActor Actor;
	FString Registration;
	FVRxAPIContext Context;
	FString AttemptGUID;
	bool bInitialized = false;
	FString LastRequestBody;
};
