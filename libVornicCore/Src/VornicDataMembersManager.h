#pragma once

#include "VornicObject.h"
#include "VornicString.h"

#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Vornic
{

class CVornicBasicMaterialPtr;
class CVornicColor;
class CVornicFont;
class CVornicNormal;

// Reflection base: a class declares named, typed data members through DataMemberSearch, which
// callers enumerate, find by name and set through typed setters that notify the owner. Also
// carries the object's name, display name and a list of named choices with a chosen value.
class CVornicDataMembersManager : public CVornicObject
{
public:
	enum enumDataMemberType : int
	{
		eDataMemberType_String = 1,
		eDataMemberType_Color = 2,
		eDataMemberType_Normal = 8,
		eDataMemberType_Double = 16,
		eDataMemberType_Bool = 32,
		eDataMemberType_Int = 64,
		eDataMemberType_Font = 128,
		eDataMemberType_FileName = 256,
		eDataMemberType_BasicMaterial = 512,
		// The address of a nested value object's CVornicArchivable part.
		eDataMemberType_ValueObject = 1024,
		eDataMemberType_DataMembersManager = 2048,
		eDataMemberType_Distance = 4096,
		eDataMemberType_Owner = 8192,
	};

	// The index of the counting query.
	static constexpr int kCountQuery = 0x7FFF;

	explicit CVornicDataMembersManager(bool withName);
	CVornicDataMembersManager(const CVornicDataMembersManager& other);
	CVornicDataMembersManager& operator=(const CVornicDataMembersManager& other);
	~CVornicDataMembersManager() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	virtual CVornicDataMembersManager* MakeCopy();
	virtual void RestoreFromCopy(CVornicDataMembersManager* copy);
	virtual CVornicString Name() const;
	virtual void SetName(CVornicString name);
	virtual CVornicString DisplayName() const;
	virtual void SetDisplayName(CVornicString name);
	// Answers the address of member index (filling type and name), or null; index kCountQuery
	// stores the number of members in the member count and answers null. With update true the
	// owner applies what a newly written value implies.
	virtual void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update);
	virtual CVornicDataMembersManager* CreateValue(bool copy) const;

	void* DataMember(int index, enumDataMemberType* type, CVornicString* name, bool update) const;
	int DataMembersCount() const;
	int DataMemberSearchFor(CVornicString name, enumDataMemberType* type, bool caseSensitive) const;
	void* PerformDataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update);
	void DataMemberUpdate(int index);

	void DataMemberValueChanged(const CVornicColor& value, int index);
	void DataMemberValueChanged(const CVornicString& value, int index);
	void DataMemberValueChanged(double value, int index);
	void DataMemberValueChanged(bool value, int index);
	void DataMemberValueChanged(int value, int index);
	void DataMemberValueChanged(const CVornicFont& value, int index);
	void DataMemberValueChanged(const CVornicNormal& value, int index);
	// Code 512: the handle's manager part is copied from the value's and its material taken over.
	void DataMemberValueChanged(const CVornicBasicMaterialPtr& value, int index);
	// Code 1024: written only when the member really is a data-members manager.
	void DataMemberValueChanged(const CVornicDataMembersManager& value, int index);

	// Code 1024 for any nested value type: written by T's own assignment when the member's object
	// is a T; otherwise nothing happens.
	template <typename T>
		requires(std::is_base_of_v<CVornicArchivable, T> && std::is_copy_assignable_v<T>)
	void DataMemberValueChangedNested(const T& value, int index)
	{
		CVornicArchivable* target = NestedMember(index);
		T* typed = dynamic_cast<T*>(target);
		if (typed == nullptr)
			return;
		if (typed != &value)
			*typed = value;
		DataMemberUpdate(index);
	}

	void AddChoice(CVornicString choice);
	virtual void ListChoices(std::vector<CVornicString>& out) const;
	int ChoicesCount() const;
	virtual int ActiveChoice() const;
	CVornicString ActiveChoiceName() const;
	CVornicDataMembersManager* ActiveChoiceValue() const;
	virtual void SetActiveChoice(int choice);
	void DestroyValue();
	bool IsDataMembersChooser() const;

	void PerformCopy(const CVornicDataMembersManager& source);
	virtual void PerformDestroy();

protected:
	// The name string; null for a manager made without a name.
	CVornicString* NameString() const { return m_name; }
	// Runs a search on a base class's declaration; used by subclasses to learn the base's count.
	int MemberCountField() const { return m_memberCount; }
	void SetMemberCountField(int count) const { m_memberCount = count; }

private:
	template <typename V>
	void SetTyped(int index, const V& value, int code1, int code2);
	CVornicArchivable* NestedMember(int index);

	mutable int m_memberCount = 0;
	CVornicDataMembersManager* m_chosenValue = nullptr;
	CVornicString* m_name = nullptr;
	CVornicString m_displayName;
	std::vector<CVornicString>* m_choices = nullptr;
	int m_activeChoice = -1;
};

// A manager whose members are those of the value made for its active choice.
class CVornicDataMembersChooser : public CVornicDataMembersManager
{
public:
	CVornicDataMembersChooser();
	CVornicDataMembersChooser(const CVornicDataMembersChooser& other);
	CVornicDataMembersChooser& operator=(const CVornicDataMembersChooser& other);
	~CVornicDataMembersChooser() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	using CVornicDataMembersManager::CreateValue;
	// Makes the value for the active choice (into SetValue); the chooser itself makes nothing.
	virtual void CreateValue();

	void ListChoices(std::vector<CVornicString>& out) const override;
	int ActiveChoice() const override;
	void SetActiveChoice(int choice) override;
	void PerformDestroy() override;

	void AddChooserChoice(CVornicString choice);
	CVornicDataMembersManager* Value() const;

protected:
	// Takes the value over, deleting the previous one.
	void SetValue(CVornicDataMembersManager* value);

private:
	// constructing: called from the copy constructor, where the value comes from the source.
	void CopyChooser(const CVornicDataMembersChooser& other, bool constructing);
	// A new value for the active choice, made by this (fully built) chooser's CreateValue.
	CVornicDataMembersManager* MakeValueForCopy() const;

	std::vector<CVornicString> m_chooserChoices;
	int m_chooserActiveChoice = -1;
	CVornicDataMembersManager* m_value = nullptr;
};

} // namespace Vornic
