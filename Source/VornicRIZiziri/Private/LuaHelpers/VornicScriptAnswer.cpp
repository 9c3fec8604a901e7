#include "LuaHelpers/VornicScriptAnswer.h"

#include "System/VornicSceneAllowance.h"

FVornicScriptAnswer::FVornicScriptAnswer(const FDownloadLimits& InLimits, TSharedRef<FVornicAnswerHold> InHold, TSharedPtr<FVornicRequestSlot> InSlot)
	: FCappedResponseBody(InLimits), Hold(MoveTemp(InHold)), Slot(MoveTemp(InSlot))
{
}

FVornicScriptAnswer::~FVornicScriptAnswer() = default;

bool FVornicScriptAnswer::Keep(const void* Data, int64 Length)
{
	if (!Hold->Charge(Length))
	{
		bOverSceneTotal = true;
		return false;
	}
	if (!FCappedResponseBody::Keep(Data, Length))
	{
		Hold->Release(Length);
		return false;
	}
	return true;
}

FString FVornicScriptAnswer::DescribeRefusal() const
{
	if (IsOverSceneTotal())
	{
		return FString::Printf(TEXT("the scene's answers would hold more than %lld bytes"), static_cast<long long>(FVornicSceneAllowance::GetMaxHeldBytes()));
	}
	return DescribeStop();
}

void FVornicScriptAnswer::EndFlight()
{
	if (Slot.IsValid())
	{
		Slot->Finish();
	}
}

void FVornicScriptAnswer::Drop()
{
	TakeBytes();
	Hold->Release(Hold->GetBytes());
}
