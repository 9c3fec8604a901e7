/*
 * Keeps the set of users that satisfy a clause tree up to date and tells listeners when a user
 * enters or leaves it. EvaluateAllUsers covers a given list, while BindAttributeChanges makes
 * later attribute notices re-test one user; both end in EvaluateUser, where MatchSet decides
 * whether there is a transition to announce. Members are held weakly, so the query does not keep a
 * controller alive.
 */
#include "EventsSystems/Dynamic/VornicUserQuery.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"

FString FUserQueryClause::SubjectName(const AVornicController& User)
{
	return User.GetUserName();
}

const FVornicAttributes& FUserQueryClause::SubjectAttributes(const AVornicController& User)
{
	return User.GetUserAttributes();
}

bool FUserQueryClause::IsSubjectLive(const AVornicController& User)
{
	return IsValid(&User) && !User.IsActorBeingDestroyed();
}

FVornicUserQuery::~FVornicUserQuery()
{
	// AddRaw stored a bare pointer to this query, so the binding has to go before the object does.
	AVornicController::OnUserAttributesChanged.Remove(AttributesHandle);
}

FDelegateHandle FVornicUserQuery::BindAttributeChanges()
{
	if (!AttributesHandle.IsValid())
	{
		AttributesHandle = AVornicController::OnUserAttributesChanged.AddRaw(this, &FVornicUserQuery::OnUserAttributeChanged);
	}
	return AttributesHandle;
}

void FVornicUserQuery::UnbindAttributeChanges()
{
	AVornicController::OnUserAttributesChanged.Remove(AttributesHandle);
	AttributesHandle.Reset();
}

void FVornicUserQuery::EvaluateAllUsers(const TSet<TWeakObjectPtr<AVornicController>>& Users)
{
	// Members whose controller has gone leave the set (their leaving was told by nobody).
	for (auto It = MatchSet.CreateIterator(); It; ++It)
	{
		if (!It->IsValid())
		{
			It.RemoveCurrent();
		}
	}
	if (!RootClause)
	{
		return;
	}
	for (const TWeakObjectPtr<AVornicController>& User : Users)
	{
		EvaluateUser(User.Get());
	}
}

bool FVornicUserQuery::EvaluateUser(AVornicController* User)
{
	if (!User)
	{
		return false;
	}
	const bool bMatches = RootClause && RootClause->EvaluateStatment(User);
	const TWeakObjectPtr<AVornicController> Weak(User);
	const bool bMember = MatchSet.Contains(Weak);
	if (bMatches && !bMember)
	{
		// The set changes before the broadcast, so a listener that calls GetMembers already sees
		// the new membership.
		MatchSet.Add(Weak);
		UserAdded.Broadcast(User);
	}
	else if (!bMatches && bMember)
	{
		MatchSet.Remove(Weak);
		UserRemoved.Broadcast(User);
	}
	return bMatches;
}

void FVornicUserQuery::OnUserAttributeChanged(AVornicController* User)
{
	// The notice is process-wide: users of another scene's world are not this query's business.
	if (User && World.IsValid() && User->GetWorld() != World.Get())
	{
		return;
	}
	EvaluateUser(User);
}

TArray<AVornicController*> FVornicUserQuery::GetMembers() const
{
	return VornicQueryClause::LiveMembers(MatchSet);
}
