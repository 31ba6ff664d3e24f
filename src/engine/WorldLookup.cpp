// The world's templates (named builders of objects) and its lookups of live objects by name and tag.
#include <fmt/format.h>

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {

// Registering a name again swaps the builder inside the existing Template, so references handed
// out earlier stay good and use the new builder. Each Template sits behind its own unique_ptr, so
// growth of the list does not move it either.
const Template& World::RegisterTemplate(std::string name, std::function<void(GameObject&)> build) {
    for (auto& t : templates_) {
        if (t->name == name) {
            t->build = std::move(build);
            return *t;
        }
    }
    templates_.push_back(std::make_unique<Template>(Template{std::move(name), std::move(build)}));
    return *templates_.back();
}
const Template* World::FindTemplate(std::string_view name) const {
    for (auto& t : templates_) if (t->name == name) return t.get();
    return nullptr;
}
const Template& World::GetTemplate(std::string_view name) const {
    if (auto* t = FindTemplate(name)) return *t;
    throw std::runtime_error(fmt::format("unknown template \"{}\"", name));
}

// The object is created and placed before its builder runs, so the builder already sees the
// requested position and rotation. A template with an empty builder gives a bare object. The scope
// object lives until the return, so it spans the builder and anything the builder instantiates.
GameObject& World::Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    BuildScope scope(*this);
    GameObject& root = CreateObject(t.name, parent);
    root.transform().SetPositionAndRotation(position, rotation);
    if (t.build) t.build(root);
    return root;
}
GameObject& World::Instantiate(std::string_view name, const Vector3& p, const Quaternion& r, Transform* parent) {
    return Instantiate(GetTemplate(name), p, r, parent);
}

// Returns the first match in objects_ order, or null. Objects that are dead or inactive in the
// hierarchy are passed over.
GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}
std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}
GameObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->alive() && o->activeInHierarchy() && o->name == name) return o.get();
    return nullptr;
}

}  // namespace engine
