// The process-wide client of the learning record store: who the learner is, which activity and
// attempt statements are about, and where they are sent.
#pragma once

#include "CoreMinimal.h"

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
	FString Endpoint;
	FString Auth;
	FString ActorData;
	FString Context;
	FString MainActivityGuid;
	FString AttemptGuid;
	FString Registration;
	FString LastStatement;
};
