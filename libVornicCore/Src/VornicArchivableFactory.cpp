/*
 * Keeps two maps in step: class name to creator, for making objects, and run-time type to class
 * name, for naming them. Copying an object uses both.
 */
#include "VornicArchivableFactory.h"

namespace Vornic
{

CVornicArchivableFactory* CVornicArchivableFactory::m_pInstance = nullptr;

CVornicArchivableFactory* CVornicArchivableFactory::GetInstance()
{
	// Made afresh whenever there is none: a factory that SetInstance replaced has been deleted.
	if (m_pInstance == nullptr)
		m_pInstance = new CVornicArchivableFactory();
	return m_pInstance;
}

void CVornicArchivableFactory::SetInstance(CVornicArchivableFactory* factory)
{
	// Setting the current factory again must not delete it. Otherwise the new one is owned here
	// from now on.
	if (factory == m_pInstance)
		return;
	delete m_pInstance;
	m_pInstance = factory;
}

CVornicArchivableFactory::CVornicArchivableFactory() = default;
CVornicArchivableFactory::~CVornicArchivableFactory() = default;

void CVornicArchivableFactory::RegisterArchivableCreator(CVornicString name, CVornicArchivableCreator creator)
{
	m_creators[name] = creator;
	if (creator == nullptr)
		return;
	// A throwaway default object reveals the creator's exact type. A null creator leaves the name
	// known but unable to create anything.
	CVornicArchivable* sample = creator(nullptr);
	if (sample == nullptr)
		return;
	// A type registered under two names answers with the later one, while both names still create
	// it.
	m_names.insert_or_assign(CVornicTypeInfo(typeid(*sample)), name);
	delete sample;
}

CVornicArchivable* CVornicArchivableFactory::CreateArchivable(CVornicString& name)
{
	return PerformCreateArchivable(name, nullptr);
}

CVornicArchivable* CVornicArchivableFactory::PerformCreateArchivable(CVornicString& name, CVornicArchivable* source)
{
	auto found = m_creators.find(name);
	if (found == m_creators.end() || found->second == nullptr)
		return nullptr;
	return found->second(source);
}

CVornicArchivable* CVornicArchivableFactory::CreateArchivableCopy(CVornicArchivable& object)
{
	CVornicString name = TypeOf(&object);
	if (name.IsEmpty())
		return nullptr;
	return PerformCreateArchivable(name, &object);
}

CVornicString CVornicArchivableFactory::TypeOf(CVornicArchivable* object)
{
	if (object == nullptr)
		return CVornicString();
	// Matches the exact dynamic type, so an unregistered subclass of a registered class is not
	// found.
	auto found = m_names.find(CVornicTypeInfo(typeid(*object)));
	return found == m_names.end() ? CVornicString() : found->second;
}

bool CVornicArchivableFactory::IsOfRegisteredType(CVornicArchivable* object)
{
	return object != nullptr && m_names.count(CVornicTypeInfo(typeid(*object))) != 0;
}

} // namespace Vornic
