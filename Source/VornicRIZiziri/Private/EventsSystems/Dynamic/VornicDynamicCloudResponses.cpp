/*
 * Reads and writes cloud attributes for event graphs. ReadRequest turns the resolved inputs into
 * one FAttributeRequest or an error, and SendPerIdentifier then issues one command per user, or a
 * single one for the content item. The commands' delegates continue the run, so a request for
 * several users continues the same context once per reply. Errors found before sending go through
 * the same failure handlers as failed commands, so the graph sees one outcome for both: empty text
 * from a get, false from a set.
 */
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicGameInstance.h"

namespace
{
	bool IsLiveObject(const UObject* Object)
	{
		// IsValid fails on null first, so the second test is reached only with an object to ask.
		return IsValid(Object) && !Object->IsBeingDestroyed();
	}

	// What a run asks for: the users, the content item and the attribute (and value), or why it
	// cannot ask.
	struct FAttributeRequest
	{
		// Dead users are dropped while reading, so this may hold fewer than the input named. Empty
		// is allowed as long as ContentGuid is set.
		TArray<AVornicController*> Users;
		// Stays empty unless input 2 is true and a package id was found.
		FString ContentGuid;
		FString Name;
		FString Value;
		// Non-empty marks the request as refused; the other fields may then be only partly filled.
		FString Error;
		// The name input held nothing: the run ends without an outcome.
		bool bNoName = false;
	};

	// A STRING variable's text, or (when numbers are taken) a NUMBER variable's short text.
	TOptional<FString> VariableText(const AVornicEventManager* Events, const FVornicDynamicDataPtr& Value, bool bNumbers)
	{
		const FVariableData* Reference = DynamicDataAs<FVariableData>(Value, EDynamicPortDataType::eVariable);
		const UEventsVariable* Variable = Reference && IsValid(Events) ? Events->GetVariableByGUID(Reference->Reference) : nullptr;
		if (!IsLiveObject(Variable))
		{
			return {};
		}
		if (Variable->GetType() == EVariableType::STRING)
		{
			return Variable->GetStringValue();
		}
		// Names are read with bNumbers false and values with true: a NUMBER variable holding 2.5
		// can serve as the value "2.5" but is refused as a name.
		if (bNumbers && Variable->GetType() == EVariableType::NUMBER)
		{
			return VornicShortNumberText(Variable->GetNumberValue());
		}
		return {};
	}

	// Reads users, content, name and value in that order and returns at the first problem, so the
	// order decides which error is reported. A missing name is noticed only once the user input
	// has been accepted.
	FAttributeRequest ReadRequest(const UVornicDynamicResponse& Node, const TArray<FVornicDynamicDataPtr>& Inputs, bool bWithValue)
	{
		FAttributeRequest Request;
		const FVornicDynamicDataPtr Users = Inputs.IsValidIndex(1) ? Inputs[1] : nullptr;
		// An absent input counts as eInvalid and so ends in the default case together with the
		// unsupported types.
		switch (Users ? Users->GetType() : EDynamicPortDataType::eInvalid)
		{
		case EDynamicPortDataType::eUser:
			// The cast gives null for a controller that is gone or of another class; the RemoveAll
			// after the switch takes it out again.
			Request.Users.Add(Cast<AVornicController>(static_cast<const FPlayerControllerData&>(*Users).Controller.Get()));
			break;
		case EDynamicPortDataType::eUserQuery:
		{
			const TSharedPtr<FVornicUserQuery> Query = IsValid(Node.UserQueryManager) ? Node.UserQueryManager->GetQuery(static_cast<const FUserQueryData&>(*Users).GetGUID()) : nullptr;
			if (!Query)
			{
				Request.Error = TEXT("Error:Invalid User Query!");
				return Request;
			}
			Request.Users = UVornicUserQueryManager::Ordered(Query->MatchSet);
			break;
		}
		case EDynamicPortDataType::eUserReference:
		{
			// Text other than Host or All leaves the list empty without an error here; the request
			// can still go out on the content id alone.
			const FString& Text = static_cast<const FUserReferenceData&>(*Users).Value;
			if (Text.Equals(TEXT("Host"), ESearchCase::IgnoreCase))
			{
				Request.Users.Add(UVornicDynamicResponse::GetHostUser(Node.GetWorld()));
			}
			else if (Text.Equals(TEXT("All"), ESearchCase::IgnoreCase))
			{
				Request.Users = UVornicDynamicResponse::GetAllUsers(Node.GetWorld());
			}
			break;
		}
		default:
			Request.Error = TEXT("Error:Invalid Type!");
			return Request;
		}
		// Runs for every source of users, because SendPerIdentifier dereferences each pointer. If
		// nobody is left, the identifier check at the end decides.
		Request.Users.RemoveAll([](const AVornicController* User) { return !IsLiveObject(User); });

		const FBooleanData* ContentScope = Inputs.IsValidIndex(2) ? DynamicDataAs<FBooleanData>(Inputs[2], EDynamicPortDataType::eBoolean) : nullptr;
		if (ContentScope && ContentScope->Value)
		{
			const UWorld* World = Node.GetWorld();
			const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
			const UVornicContentManager* Content = GameInstance ? GameInstance->GetContentManager() : nullptr;
			Request.ContentGuid = IsLiveObject(Content) ? Content->RunningPackageGUID : FString();
			const UVornicPartyManager* Party = GameInstance ? GameInstance->GetPartyManager() : nullptr;
			// The party's current package is only a fallback for when no running package id was
			// found.
			if (Request.ContentGuid.IsEmpty() && IsLiveObject(Party))
			{
				Request.ContentGuid = Party->CurrentVRPackageGUID;
			}
		}

		const FVornicDynamicDataPtr Name = Inputs.IsValidIndex(3) ? Inputs[3] : nullptr;
		if (!Name)
		{
			Request.bNoName = true;
			return Request;
		}
		if (Name->GetType() == EDynamicPortDataType::eVariable)
		{
			const TOptional<FString> Text = VariableText(Node.EventManager, Name, false);
			if (!Text)
			{
				Request.Error = TEXT("Error:Invalid Name Variable Type!");
				return Request;
			}
			Request.Name = *Text;
		}
		else if (const FStringData* Text = DynamicDataAs<FStringData>(Name, EDynamicPortDataType::eString))
		{
			Request.Name = Text->Value;
		}
		else
		{
			Request.Error = TEXT("Error:Invalid Name Attribute Type!");
			return Request;
		}
		// Covers both sources, since literal text and a variable's text can each be empty. A value
		// has no such check, so an attribute can be set to empty text.
		if (Request.Name.IsEmpty())
		{
			Request.Error = TEXT("Error:Invalid Attribute Name!");
			return Request;
		}

		if (bWithValue)
		{
			const FVornicDynamicDataPtr Value = Inputs.IsValidIndex(4) ? Inputs[4] : nullptr;
			// Unlike a missing name, a missing value is an error, so the run still gets an
			// outcome.
			if (!Value)
			{
				Request.Error = TEXT("Error:Invalid Attribute Value!");
				return Request;
			}
			if (Value->GetType() == EDynamicPortDataType::eVariable)
			{
				const TOptional<FString> Text = VariableText(Node.EventManager, Value, true);
				if (!Text)
				{
					Request.Error = TEXT("Error:Invalid Value Variable Type!");
					return Request;
				}
				Request.Value = *Text;
			}
			else if (const FStringData* Text = DynamicDataAs<FStringData>(Value, EDynamicPortDataType::eString))
			{
				Request.Value = Text->Value;
			}
			else
			{
				Request.Error = TEXT("Error:Invalid Value Attribute Type!");
				return Request;
			}
		}
		// One kind of identifier is enough: no live users but a content id gives one command for
		// the content, while having neither is refused.
		if (Request.Users.IsEmpty() && Request.ContentGuid.IsEmpty())
		{
			Request.Error = TEXT("Error:No Available Identifiers Found!");
		}
		return Request;
	}

	// Runs Send once per user (with the require-user flag) or once for the content item alone. A
	// user is named by the id this machine can vouch for: a server's remote player by its confirmed
	// account, never by the id its login options claim (a guest has none, and its command fails as
	// one without a user does).
	template <typename SendType>
	void SendPerIdentifier(const FAttributeRequest& Request, SendType&& Send)
	{
		if (Request.Users.IsEmpty())
		{
			// -1 stands for no user and goes with the flag false, so the command does not require
			// one.
			Send(-1, false);
			return;
		}
		for (const AVornicController* User : Request.Users)
		{
			// The content id is sent along with each user: three users give three commands that
			// differ only in the user id.
			Send(User->GetVouchedUserId(), true);
		}
	}
}

// Get --------------------------------------------------------------------------------------------

void UVornicDynamicResponseGetCloudAttribute::Execute(const FVornicExecutionContextPtr& Context)
{
	const FAttributeRequest Request = ReadRequest(*this, ResolveDynamicData(Context), false);
	if (Request.bNoName)
	{
		return;
	}
	if (!Request.Error.IsEmpty())
	{
		// No command has been sent at this point, so the handler is called directly and continues
		// the run at once.
		OnGetValueFailed(Request.Error, Context);
		return;
	}
	// The lambda captures locals by reference, which holds because Send is called before
	// SendPerIdentifier returns. What has to outlive this call is put into the command by
	// SendRequest.
	SendPerIdentifier(Request, [&](int32 UserId, bool bRequireUser) { SendRequest(Request.ContentGuid, UserId, Request.Name, bRequireUser, Context); });
}

void UVornicDynamicResponseGetCloudAttribute::SendRequest(const FString& ContentGuid, int32 UserId, const FString& Key, bool bRequireUser, const FVornicExecutionContextPtr& Context)
{
	const TSharedPtr<FGetAttributeCommand> Command = MakeShared<FGetAttributeCommand>();
	Command->ContentGuid = ContentGuid;
	Command->UserId = UserId;
	Command->Key = Key;
	Command->bUserRequired = bRequireUser;
	// The delegates are bound before the command is handed over. They hold the node weakly and
	// carry the context as payload, so each reply knows its run.
	Command->OnSuccess.BindUObject(this, &UVornicDynamicResponseGetCloudAttribute::OnGetValueSuccess, Context);
	Command->OnFailure.BindUObject(this, &UVornicDynamicResponseGetCloudAttribute::OnGetValueFailed, Context);
	FVornicRestManager::Get().GetAttribute(Command);
}

void UVornicDynamicResponseGetCloudAttribute::OnGetValueSuccess(const FString& Value, FVornicExecutionContextPtr Context)
{
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, MakeDynamicData<FStringData>(Value)}, 0);
}

// The error text is not passed on: the graph gets an empty string and cannot tell a failure from
// an attribute that is itself empty.
void UVornicDynamicResponseGetCloudAttribute::OnGetValueFailed(const FString& /*Error*/, FVornicExecutionContextPtr Context)
{
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, MakeDynamicData<FStringData>(FString())}, 0);
}

// Set --------------------------------------------------------------------------------------------

void UVornicDynamicResponseSetCloudAttribute::Execute(const FVornicExecutionContextPtr& Context)
{
	const FAttributeRequest Request = ReadRequest(*this, ResolveDynamicData(Context), true);
	if (Request.bNoName)
	{
		return;
	}
	// Comes before the host check in SendRequest, so a bad request gives false on machines that do
	// not write as well.
	if (!Request.Error.IsEmpty())
	{
		OnSetValueFailed(Request.Error, Context);
		return;
	}
	SendPerIdentifier(Request, [&](int32 UserId, bool bRequireUser) { SendRequest(Request.ContentGuid, UserId, Request.Name, Request.Value, bRequireUser, Context); });
}

void UVornicDynamicResponseSetCloudAttribute::SendRequest(const FString& ContentGuid, int32 UserId, const FString& Key, const FString& Value, bool bRequireUser,
	const FVornicExecutionContextPtr& Context)
{
	// Only the room's host (or a viewer outside a room) writes; the others take the write as done.
	if (!UVornicCollabSceneSession::IsRoomHostOrSolo(this))
	{
		// Reached once per identifier: with three users, a machine that does not write continues
		// the run three times, without waiting for a reply.
		OnSetValueSuccess(Context);
		return;
	}
	const TSharedPtr<FSetAttributeCommand> Command = MakeShared<FSetAttributeCommand>();
	Command->ContentGuid = ContentGuid;
	Command->UserId = UserId;
	Command->Key = Key;
	Command->Value = Value;
	Command->bUserRequired = bRequireUser;
	Command->OnSuccess.BindUObject(this, &UVornicDynamicResponseSetCloudAttribute::OnSetValueSuccess, Context);
	Command->OnFailure.BindUObject(this, &UVornicDynamicResponseSetCloudAttribute::OnSetValueFailed, Context);
	FVornicRestManager::Get().SetAttribute(Command);
}

// Also called where no command was sent, so true means either written or left to the host.
void UVornicDynamicResponseSetCloudAttribute::OnSetValueSuccess(FVornicExecutionContextPtr Context)
{
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, MakeDynamicData<FBooleanData>(true)}, 0);
}

void UVornicDynamicResponseSetCloudAttribute::OnSetValueFailed(const FString& /*Error*/, FVornicExecutionContextPtr Context)
{
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, MakeDynamicData<FBooleanData>(false)}, 0);
}
