// The viewer's one entry for link texts from outside the library (typed, pasted or scanned): it
// classifies a link, hands it to the one handler for its kind and returns what the caller shows.
// Configuration links ("vornic://...") act only after the user confirms a prompt that names the
// action (and a key's name, never its secret).
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicURLProtocolsManager.generated.h"

class UVornicGameInstance;

// What a link handler did: on failure the caller shows Title and Message (its own defaults when
// empty); on success only when both are set. Texts are message keys or finished texts.
struct FHandleURLResult
{
	FHandleURLResult(bool bInSuccess, bool bInHandled, const FString& InTitle, const FString& InMessage)
		: bSuccess(bInSuccess), bHandled(bInHandled), Title(InTitle), Message(InMessage)
	{
	}
	bool bSuccess;
	bool bHandled;
	FString Title;
	FString Message;
};

enum class EVornicLinkType : uint8
{
	Unknown = 0,
	Package = 1,
	Invite = 2,
	ScheduledSession = 3,
	EnterpriseKey = 4,
	DeviceAttribute = 5,
	EnterprisePackage = 6,
	EnterprisePackageList = 7,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicURLProtocolsManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Trims the text, classifies it and runs its handler.
	FHandleURLResult HandleURL(const FString& Link);
	// The text as given (not trimmed) is a link the viewer handles / its kind.
	static bool IsLinkSupported(const FString& Link);
	static EVornicLinkType GetLinkType(const FString& Link);

	FHandleURLResult HandleBrowserVRProtocol(const FString& Link);
	FHandleURLResult HandleInviteProtocol(const FString& Link);
	FHandleURLResult HandleHttpInviteProtocol(const FString& Link);
	FHandleURLResult HandleScheduledSessionProtocol(const FString& Link);
	FHandleURLResult HandleLocalPackageLink(const FString& Link);
	// The configuration actions: the link is checked now; the user's confirmation of the prompt
	// carries it out (ApplyEnterpriseKeyLink / ApplyDeviceAttributeLink) and shows the outcome.
	FHandleURLResult HandleAddEnterpriseKeyProtocol(const FString& Link);
	FHandleURLResult HandleDeviceAttributeProtocol(const FString& Link);
	FHandleURLResult HandleAddEnterprisePackageProtocol(const FString& Link);
	FHandleURLResult HandleAddEnterprisePackageListProtocol(const FString& Link);

	// The data of the links, for the handlers and their callers.
	static FString InviteDataOf(const FString& Link);
	static FString HttpInviteDataOf(const FString& Link);
	static FString ScheduledSessionIdOf(const FString& Link);
	// Reads a key link's Base64 name and secret; a result with bSuccess false when the link is not
	// usable (OutName and OutSecret are then empty).
	static FHandleURLResult ReadEnterpriseKeyLink(const FString& Link, FString& OutName, FString& OutSecret);
	// Stores the key of a checked key link unless the same key is stored already.
	static FHandleURLResult ApplyEnterpriseKeyLink(const FString& Link);
	// Reads a device-attribute link's JSON object, members in the order of the text.
	static FHandleURLResult ReadDeviceAttributeLink(const FString& Link, TArray<TPair<FString, FString>>& OutAttributes);
	static FHandleURLResult ApplyDeviceAttributeLink(const FString& Link);

	// The portal tasks of the two enterprise package actions: one package, which shows its own
	// overlay and outcome; a list, between a loading overlay and one report for the batch ("Error"
	// with each kind of failure, or "Success" when a package was added). False without a queue.
	bool QueueEnterprisePackage(const FString& Path);
	bool QueueEnterprisePackageList(const FString& Path);

	// The loading overlay of a running enterprise-package-list action.
	FGuid LoadingGuid;

	// A link's own text in a confirmation prompt (a key's name, attribute names, a file name) is
	// shown on one line, without controls or direction formats, and cut past this many characters.
	static constexpr int32 MaxPromptTextChars = 256;
	// The question of the text table's Key (Fallback without it) with the link's text as {0}, made
	// fit to stand between quotation marks as above.
	static FString LinkPrompt(const TCHAR* Key, const TCHAR* Fallback, const FString& LinkText);
	// The same with a text made fit already (FShownText), taken as it is.
	static FString LinkPromptOfShown(const TCHAR* Key, const TCHAR* Fallback, const FString& Shown);
	// MaxPromptTextChars, or the engine ini's [VornicLinks] MaxPromptTextChars.
	static int32 GetMaxPromptChars();

private:
	UVornicGameInstance* GetVornicGameInstance() const;
	// Asks the user to confirm a configuration action; the confirmation runs Apply and shows its
	// outcome. Without a UI manager nothing is done.
	void PromptThenApply(const FString& Title, const FString& Message, TFunction<FHandleURLResult()> Apply);
	// The same for an enterprise package action: the confirmation queues its tasks.
	FHandleURLResult PromptThenQueue(const FString& Title, const FString& Prompt, const FString& Path, bool (UVornicURLProtocolsManager::*Queue)(const FString&));
};
