#include "EventsSystems/Dynamic/VornicExecutionContext.h"

#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"

int64 FVornicExecutionContext::ExecutionContextCount = 0;

FVornicExecutionContext::FVornicExecutionContext() : ExecutionContextID(++ExecutionContextCount) {}

FVornicExecutionContextPtr FVornicExecutionContext::Continue(const FVornicExecutionContextPtr& Incoming)
{
	FVornicExecutionContextPtr Next = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	if (Incoming)
	{
		Next->NodeData = Incoming->NodeData;
	}
	return Next;
}
