#include "LuaHelpers/VornicLuaExecutionManager.h"

#include "Characters/VornicController.h"
#include "EventsSystems/VornicEventManager.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const ManagerName = TEXT("LuaExecutionManager");
}

UVornicLuaExecutionManager* UVornicLuaExecutionManager::Get(AVornicEventManager* EventManager)
{
	if (!IsValid(EventManager))
	{
		return nullptr;
	}
	if (IsValid(EventManager->LuaExecutionManager))
	{
		return EventManager->LuaExecutionManager;
	}
	UVornicLuaExecutionManager* Manager = FindObject<UVornicLuaExecutionManager>(EventManager, ManagerName);
	if (!Manager)
	{
		Manager = NewObject<UVornicLuaExecutionManager>(EventManager, FName(ManagerName));
	}
	EventManager->LuaExecutionManager = Manager;
	return Manager;
}

void UVornicLuaExecutionManager::ExpectClientResult(int64 ContextID, AVornicController* Controller)
{
	if (ContextID >= 0)
	{
		ExpectedClients.Add(ContextID, Controller);
	}
}

bool UVornicLuaExecutionManager::IsResultAccepted(int64 ContextID, const AVornicController* Controller) const
{
	if (ContextID < 0)
	{
		return true;
	}
	const TWeakObjectPtr<AVornicController>* Expected = ExpectedClients.Find(ContextID);
	return Expected && Controller && Expected->Get() == Controller;
}

void UVornicLuaExecutionManager::ClientFinishedExecutionContext(AVornicController* Controller, bool bSuccess, int64 InContextID)
{
	FVornicFinishedExecution Record;
	Record.ContextID = InContextID;
	Record.bSuccess = bSuccess;
	Record.Controller = Controller;
	Record.bByClient = true;
	Finish(MoveTemp(Record));
}

void UVornicLuaExecutionManager::ServerFinishedExecutionContext(bool bSuccess, TArray<FVornicDynamicDataPtr> Outputs, int64 InContextID)
{
	FVornicFinishedExecution Record;
	Record.ContextID = InContextID;
	Record.bSuccess = bSuccess;
	Record.Outputs = MoveTemp(Outputs);
	Finish(MoveTemp(Record));
}

void UVornicLuaExecutionManager::Finish(FVornicFinishedExecution Record)
{
	const int64 ContextID = Record.ContextID;
	// The context's client has reported: a second report is not taken.
	ExpectedClients.Remove(ContextID);
	Finished.Add(ContextID, Record);
	OnExecutionFinished.Broadcast(Record);
}
