// A query that selects the users in the room by name or user attributes (entity type 38). It keeps
// the set of users that match now and tells its subscribers of users that start or stop matching.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "EventsSystems/Dynamic/VornicQueryClause.h"
#include "UObject/WeakObjectPtr.h"

class AVornicController;

struct VORNICRIZIZIRI_API FUserQueryClause : TVornicQueryClause<FUserQueryClause, AVornicController>
{
	// A user leaf reads "Value" in its verb's type, whatever type it was stored with.
	static constexpr bool bStrictValueTypes = false;
	static FString SubjectName(const AVornicController& User);
	static const FVornicAttributes& SubjectAttributes(const AVornicController& User);
	static bool IsSubjectLive(const AVornicController& User);
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicQueryUserEvent, AVornicController*);

class VORNICRIZIZIRI_API FVornicUserQuery : public IVornicObject
{
public:
	FVornicUserQuery() = default;
	FVornicUserQuery(const FVornicUserQuery&) = delete;
	FVornicUserQuery& operator=(const FVornicUserQuery&) = delete;
	// Leaves no subscription pointing at the query.
	~FVornicUserQuery() override;

	int32 GetEntityType() const override { return 38; }

	// Evaluates every user of the set (a user that is gone counts as none); nothing without a root
	// clause.
	void EvaluateAllUsers(const TSet<TWeakObjectPtr<AVornicController>>& Users);
	// Evaluates one user, updates the match set and notifies; whether the user matches.
	bool EvaluateUser(AVornicController* User);
	void OnUserAttributeChanged(AVornicController* User);
	// Follows the attribute changes of every user (the user query manager calls it); once. Returns
	// the binding's handle.
	FDelegateHandle BindAttributeChanges();
	// Stops following them (the user query manager calls it when it goes).
	void UnbindAttributeChanges();
	// The live members.
	TArray<AVornicController*> GetMembers() const;

	TSharedPtr<FUserQueryClause> RootClause;
	FVornicQueryUserEvent UserAdded;
	FVornicQueryUserEvent UserRemoved;
	TSet<TWeakObjectPtr<AVornicController>> MatchSet;
	// The world whose users the query follows (set by the manager); unset follows every user.
	TWeakObjectPtr<const UWorld> World;

private:
	FDelegateHandle AttributesHandle;
};
