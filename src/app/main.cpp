// Process entry of ombrix.
int main()
{
    return 0;
}
