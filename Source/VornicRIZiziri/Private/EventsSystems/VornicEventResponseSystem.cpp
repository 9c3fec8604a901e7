/*
 * Joins one event to an ordered list of responses. Setup prepares both and, on the authority only,
 * binds the event to TriggerSystem, which performs the responses and then asks the clients to run
 * their part through RunClientHalves. Both paths need the EventManager stored by Setup and share
 * TriggerDepth, which keeps a system from running inside itself.
 */
#include "EventsSystems/VornicEventResponseSystem.h"

#include "Data/VornicData.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicRoomClock.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"
#include "Managers/VornicCollabSceneSession.h"

void UVornicEventResponseSystem::Setup(AVornicEventManager* Manager)
{
	TriggerDepth = 0;
	EventManager = Manager;
	const bool bAuthority = IsValid(Manager) && Manager->HasAuthority();
	if (IsValid(SystemEvent))
	{
		// An instance of a template is keyed by its template's guid, with InstanceKey telling the
		// copies apart; an ordinary system uses its own guid and an empty InstanceKey.
		SystemEvent->SystemKey = VornicLogic::KeyText(bIsTemplateInstance ? TemplateSystemGuid : SystemGuid);
		SystemEvent->InstanceKey = bIsTemplateInstance ? VornicLogic::KeyText(InstanceKey) : FString();
		if (bAuthority)
		{
			SystemEvent->Setup();
			SystemEvent->bServerSetUp = true;
		}
		else
		{
			SystemEvent->ClientSetup();
		}
	}
	for (UVornicResponse* Response : SystemResponses)
	{
		if (IsValid(Response) && (bAuthority || Response->bPerformOnClients))
		{
			Response->Setup();
			Response->bSetUp = true;
		}
	}
	if (bAuthority && IsValid(SystemEvent))
	{
		SystemEvent->OnEventTriggered.BindUObject(this, &UVornicEventResponseSystem::TriggerSystem);
	}
}

void UVornicEventResponseSystem::TriggerSystem()
{
	AVornicEventManager* Manager = EventManager.Get();
	// If a response fires this system's own event again, the inner trigger is dropped, not queued.
	if (!Manager || !bEnabled || TriggerDepth > 0)
	{
		return;
	}
	TriggerDepth = 1;
	bool bClientHalves = false;
	{
		UVornicRoomClock::FLineageScope Scope(Manager, false, false);
		UVornicCollabSceneSession::NoteInputRan(Manager);
		for (UVornicResponse* Response : SystemResponses)
		{
			if (!IsValid(Response))
			{
				continue;
			}
			Response->PerformResponse();
			Response->PostPerformResponse();
			bClientHalves = bClientHalves || Response->bPerformOnClients;
		}
	}
	// Reset before the clients are called, because RunClientHalves does nothing while the depth is
	// above 0.
	TriggerDepth = 0;
	// The receiving side finds the system by its key, so a system without one has nothing to send.
	if (bClientHalves && SystemGuid.IsValid())
	{
		Manager->Clients_TriggerSystem(SystemGuid);
	}
}

void UVornicEventResponseSystem::RunClientHalves()
{
	if (!EventManager.IsValid() || TriggerDepth > 0)
	{
		return;
	}
	TriggerDepth = 1;
	for (UVornicResponse* Response : SystemResponses)
	{
		if (IsValid(Response) && Response->bPerformOnClients)
		{
			Response->Clients_PerformResponse();
		}
	}
	TriggerDepth = 0;
}

void UVornicEventResponseSystem::SetEnabled(bool bEnable)
{
	// Setting the state it already has ends here, so nothing is forwarded to the session.
	if (bEnabled == bEnable)
	{
		return;
	}
	if (SystemGuid.IsValid() && SystemGuid.PackageID == UVornicData::MainPackageID)
	{
		UVornicCollabSceneSession::ForwardTouch(this, TEXT("sys"), VornicLogic::KeyText(SystemGuid));
	}
	if (IsValid(SystemEvent))
	{
		SystemEvent->SetEnabled(bEnable);
	}
	bEnabled = bEnable;
}

UVornicEventResponseSystem* UVornicEventResponseSystem::Clone(FVornicTemplateDublicationContext& Context) const
{
	AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this);
	if (!GameState)
	{
		return nullptr;
	}
	UVornicEventResponseSystem* Copy = NewObject<UVornicEventResponseSystem>(GameState);
	Copy->bEnabled = bEnabled;
	Copy->Name = Name;
	Copy->GroupGuid = GroupGuid;
	UVornicData* Data = GameState->VornicDataInstance;
	Copy->SystemGuid = FVornicGUID(SystemGuid.PackageID, IsValid(Data) ? Data->DeriveGuid(SystemGuid.Guid) : FGuid::NewGuid());
	// The new guid is recorded before the event and responses are cloned, so that a response which
	// refers to its own system can be mapped to the copy.
	Context.GuidMap.Add(SystemGuid, Copy->SystemGuid);
	Copy->SystemEvent = IsValid(SystemEvent) ? SystemEvent->Clone(Context) : nullptr;
	AVornicEventManager* Events = GameState->EventManagerActor;
	for (UVornicResponse* Response : SystemResponses)
	{
		// Responses that are invalid or yield no clone are left out, so the copy's list may be
		// shorter.
		UVornicResponse* Made = IsValid(Response) ? Response->Clone(Context) : nullptr;
		if (!Made)
		{
			continue;
		}
		Copy->SystemResponses.Add(Made);
		if (IsValid(Events))
		{
			Events->AddResponse(Made);
		}
	}
	return Copy;
}
