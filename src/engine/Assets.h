#pragma once
// Data assets (values, events, states, curves, sound tables, materials) and the store that owns
// them. Assets outlive scene loads; each runs its load step once per run: at the next scene load
// or, when a scene's builder names it first, before that scene wakes.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// An asset's name together with its type: a game declares its assets once as constants of this
// type, and a call site that names one cannot misspell it or ask for it as another type.
template <class T>
struct AssetName {
    std::string_view name;
    constexpr bool operator==(const AssetName&) const = default;
};

class Asset {
public:
    virtual ~Asset() = default;
    // The asset's own name (unique per type in the store).
    const std::string& assetName() const { return assetName_; }
    bool loaded() const { return loaded_; }

protected:
    // The load step: runs once per run.
    virtual void OnLoad() {}

private:
    friend class AssetStore;
    std::string assetName_;
    bool loaded_ = false;
};

class AssetStore {
public:
    // The asset of type T with this name, created on first request: everyone who names the same
    // asset shares one instance.
    template <class T>
    T& Get(std::string_view name) {
        if (T* found = Find<T>(name)) return *found;
        if (setUp_) ReportLateName(name);
        return Make<T>(name);
    }
    template <class T>
    T* Find(std::string_view name) const {
        // Looked up every frame by some: a view of the name, not a copy, keeps it from allocating.
        auto it = index_.find(KeyView{std::type_index(typeid(T)), name});
        return it == index_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    T& Get(AssetName<T> name) { return Get<T>(name.name); }
    template <class T>
    T* Find(AssetName<T> name) const { return Find<T>(name.name); }
    // For assets that builders make when first needed, whenever that is (a prop's material, a
    // colour first used by a later level): never logged as a late name. `made`, when given, tells
    // the caller that this call made it, so it sets the asset up once.
    template <class T>
    T& GetOrMake(std::string_view name, bool* made = nullptr) {
        T* found = Find<T>(name);
        if (made) *made = found == nullptr;
        return found ? *found : Make<T>(name);
    }
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        for (auto& a : assets_) if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        return out;
    }
    // Runs the load step of every asset that has not run it yet, in creation order.
    void LoadAll();
    std::size_t size() const { return assets_.size(); }

    // Set by the world while a scene stands, cleared while one is built. A name first met while
    // set is most likely a misspelt one, and would quietly make a second asset that nobody else
    // reads: the store still makes it (a frame must go on), and logs an error that names it.
    // Assets made on demand come through GetOrMake, which never trips this.
    void setUp(bool v) { setUp_ = v; }
    bool setUp() const { return setUp_; }

private:
    static void ReportLateName(std::string_view name);
    template <class T>
    T& Make(std::string_view name) {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        owned->assetName_ = std::string(name);
        index_.emplace(Key{std::type_index(typeid(T)), std::string(name)}, owned.get());
        assets_.push_back(std::move(owned));
        return ref;
    }
    struct Key {
        std::type_index type;
        std::string name;
    };
    struct KeyView {
        std::type_index type;
        std::string_view name;
    };
    static KeyView View(const Key& k) { return {k.type, k.name}; }
    static KeyView View(const KeyView& k) { return k; }
    struct KeyHash {
        using is_transparent = void;
        template <class K>
        std::size_t operator()(const K& k) const {
            const KeyView v = View(k);
            return v.type.hash_code() ^ (std::hash<std::string_view>()(v.name) << 1);
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const KeyView x = View(a), y = View(b);
            return x.type == y.type && x.name == y.name;
        }
    };
    std::vector<std::unique_ptr<Asset>> assets_;
    std::unordered_map<Key, Asset*, KeyHash, KeyEqual> index_;
    std::size_t loadedUpTo_ = 0;  // every asset before this index has run its load step
    bool setUp_ = false;
};

}  // namespace engine
