/*
 * Collects the body of one HTTP answer while charging its bytes to a total shared by the scene's
 * answers. Each piece is charged to Hold first and kept by the base class only when the charge
 * succeeds; otherwise it is held back or refused. StreamInto links the request before streaming
 * starts, because a piece held back is resumed through that link. EndFlight gives up the slot and
 * the place in line, while Drop gives back the bytes.
 */
#include "LuaHelpers/VornicScriptAnswer.h"

#include "Interfaces/IHttpRequest.h"
#include "System/VornicSceneAllowance.h"

FVornicScriptAnswer::FVornicScriptAnswer(const FDownloadLimits& InLimits, TSharedRef<FVornicAnswerHold> InHold, TSharedPtr<FVornicRequestSlot> InSlot)
	: FCappedResponseBody(InLimits), Hold(MoveTemp(InHold)), Slot(MoveTemp(InSlot))
{
	Hold->JoinLine(3 * GetLimits().MaxBytes);
}

FVornicScriptAnswer::~FVornicScriptAnswer()
{
	EndFlight();
}

void FVornicScriptAnswer::StreamInto(const FHttpRequestRef& Request, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer)
{
	{
		std::lock_guard<std::recursive_mutex> Guard(Answer->Lock);
		Answer->Transfer = Request;
	}
	// The scene cancels it if it ends while the transfer holds its slot.
	if (Answer->Slot.IsValid())
	{
		Answer->Slot->Track(Request);
	}
	FCappedResponseBody::StreamInto(*Request, Answer);
}

// A piece held back also returns false here, so this form cannot tell waiting from refusal.
bool FVornicScriptAnswer::Keep(const void* Data, int64 Length)
{
	return KeepOrHoldBack(Data, Length) == EHttpBodyPiece::Taken;
}

EHttpBodyPiece FVornicScriptAnswer::KeepOrHoldBack(const void* Data, int64 Length)
{
	// The callback holds the request weakly, so waiting does not keep a finished transfer alive.
	switch (Hold->ChargeOrWait(Length, [Weak = Transfer]() {
		if (const TSharedPtr<IHttpRequest, ESPMode::ThreadSafe> Request = Weak.Pin())
		{
			Request->ResumeResponseBody();
		}
	}))
	{
	case EVornicCharge::Charged:
		if (!FCappedResponseBody::Keep(Data, Length))
		{
			// The base class did not keep the piece, so its charge is undone; otherwise the total
			// would count bytes nobody holds.
			Hold->Release(Length);
			return EHttpBodyPiece::Refused;
		}
		return EHttpBodyPiece::Taken;
	case EVornicCharge::HeldBack:
		return EHttpBodyPiece::HeldBack;
	case EVornicCharge::Refused:
		break;
	}
	// Only a refused charge gets here, which lets DescribeRefusal tell the scene's total from this
	// answer's own limit.
	bOverSceneTotal = true;
	return EHttpBodyPiece::Refused;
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
	Hold->LeaveLine();
}

void FVornicScriptAnswer::Drop()
{
	TakeBytes();
	Hold->Release(Hold->GetBytes());
}
