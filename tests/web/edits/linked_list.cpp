// A linked list on the heap, its nodes from new, and a block from malloc: pointers to
// the heap lead somewhere outside every frame, and null ends the list.
#include <cstdio>
#include <cstdlib>

struct Node {
    int value;
    Node* next;
};

// A new node holding `value` in front of `head`.
static Node* push(Node* head, int value)
{
    Node* node = new Node;
    node->value = value;
    node->next = head;
    return node;
}

// The sum of the list's values.
static int sum(const Node* head)
{
    int total = 0;
    for (const Node* node = head; node != nullptr; node = node->next)
        total += node->value;
    return total;
}

int main()
{
    Node* head = nullptr;
    for (int i = 1; i <= 3; i++)
        head = push(head, i);
    int* extra = static_cast<int*>(std::malloc(2 * sizeof(int)));
    if (extra == nullptr)
        return 1;
    extra[0] = sum(head);
    extra[1] = 0;
    std::printf("%d\n", extra[0]);
    std::free(extra);
    while (head != nullptr) {
        Node* next = head->next;
        delete head;
        head = next;
    }
    return 0;
}
